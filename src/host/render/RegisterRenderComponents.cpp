/*
 * Enters the drawing component types and the Material asset type into the given registry, each
 * under a fixed string name.
 */
#include "host/render/RegisterRenderComponents.h"

#include "host/mesh/MeshFilter.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/RenderSettings.h"
#include "host/render/Terrain.h"
#include "host/render/TrailRenderer.h"

namespace host {

void RegisterRenderComponents(ComponentRegistry& registry) {
    // The names are plain literals, so renaming a class does not change the name it is registered
    // under; a new component needs its own line here.
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<ParticleEmitter>("ParticleEmitter");
    registry.Register<Terrain>("Terrain");
    registry.RegisterAsset<Material>("Material");
}

}  // namespace host
