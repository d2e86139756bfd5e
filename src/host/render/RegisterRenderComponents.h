#pragma once

namespace host {

class ComponentRegistry;

// The drawing components (MeshFilter, MeshRenderer, Camera, Light, RenderSettings, TrailRenderer,
// ParticleEmitter, Terrain) and the Material asset, under their class names.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace host
