#pragma once

#include <string>

#include "host/core/Host.h"
#include "host/core/Scene.h"
#include "host/reflect/ComponentRegistry.h"

namespace engine {

// Saves live nodes in the authored format (see docs/authoring.md). Referenced nodes get an "id"
// (their name, made unique); references to anything outside what is saved become null. Template
// instances are saved expanded. Components of unregistered types are left out (logged).
std::string SaveScene(host::Host& host, const host::Scene& scene);
// One node and its subtree, as a template file.
std::string SaveTemplate(const host::Node& root);
// A data asset, with its "type".
std::string SaveAsset(const host::ComponentRegistry::AssetType& type, const void* asset);
template <class T>
std::string SaveAsset(const host::ComponentRegistry& registry, const T& asset) {
    const auto* type = registry.FindAsset(std::type_index(typeid(T)));
    return type ? SaveAsset(*type, &asset) : std::string();
}

}  // namespace engine
