/*
 * Registers the types used for drawing, from meshes and cameras to trails, particles and terrain,
 * each under a string equal to its class name.
 */
#include "host/RegisterRenderComponents.h"

#include "host/Camera.h"
#include "host/ComponentRegistry.h"
#include "host/Light.h"
#include "host/Material.h"
#include "host/MeshFilter.h"
#include "host/MeshRenderer.h"
#include "host/ParticleEmitter.h"
#include "host/RenderSettings.h"
#include "host/Terrain.h"
#include "host/TrailRenderer.h"

namespace host {

void RegisterRenderComponents(ComponentRegistry& registry) {
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<RenderSettings>("RenderSettings");
    registry.Register<TrailRenderer>("TrailRenderer");
    registry.Register<ParticleEmitter>("ParticleEmitter");
    registry.Register<Terrain>("Terrain");
    // Material goes through RegisterAsset, unlike the components above, so it must not be moved to
    // Register with them.
    registry.RegisterAsset<Material>("Material");
}

}  // namespace host
