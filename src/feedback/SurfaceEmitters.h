#pragma once

#include <string>
#include <unordered_map>

#include "host/core/Ref.h"
#include "host/reflect/AssetRef.h"
#include "host/render/ParticleEmitter.h"

namespace host {
class Host;
class Node;
}  // namespace host

namespace Zorvan {

// The ground configs name their wheel effects by template; every wheel on that ground emits from
// one shared instance per template, kept under the scene root node "Surface effects" (a host
// static, made again when a scene load has destroyed it).
class SurfaceEmitters {
public:
    // The instance for a template key; nullptr for an empty key or a template that fails to load
    // (which the resources log once; the key is not tried again until the next scene).
    host::ParticleEmitter* Get(host::Host& host, const host::TemplateRef<host::ParticleEmitter>& ref);

private:
    host::Ref<host::Node> parent_;
    std::unordered_map<std::string, host::Ref<host::ParticleEmitter>> instances_;
};

}  // namespace Zorvan
