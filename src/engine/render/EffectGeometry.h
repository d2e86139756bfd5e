#pragma once

#include <cstdint>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Vector3.h"
#include "host/mesh/Mesh.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/Terrain.h"
#include "host/render/Texture.h"
#include "host/render/TrailRenderer.h"

namespace engine {

// CPU geometry of the things the renderer builds itself every frame or on change. Kept apart from
// the OpenGL code so it can be checked without a GPU.

struct RibbonVertex {
    host::Vector3 position;
    float u, v;  // u: metres along the trail from the newest point; v: 0 / 1 across
    host::Color color;
};

// Appends a trail's ribbon: two vertices per point, triangles (index triples) between
// neighbouring points that are not split by a pause in emission. Faces the camera at
// `cameraPosition` for View alignment.
void AppendTrailRibbon(const host::TrailRenderer& trail, const host::Vector3& cameraPosition,
                       std::vector<RibbonVertex>& vertices, std::vector<std::uint32_t>& indices);

// One particle as drawn: centre, size and colour premultiplied by alpha (alpha 0 for additive
// emitters, so one blend mode serves both).
struct ParticleInstance {
    float x, y, z, size;
    float r, g, b, a;
};

// Appends every live particle of the emitter.
void AppendParticles(const host::ParticleEmitter& emitter, std::vector<ParticleInstance>& out);
// Sorts far to near from the camera, as blending needs.
void SortParticles(std::vector<ParticleInstance>& particles, const host::Vector3& cameraPosition);

// The terrain's surface as a grid mesh in the terrain's own coordinates (its node at the origin),
// with smooth normals and uv 0..1 across the terrain.
void BuildTerrainMesh(const host::Terrain& terrain, host::Mesh& out);
// The weights of the first four layers as a texture (R = layer 0 ... A = layer 3), one texel per
// splat cell, row z at texture row z.
void BuildSplatTexture(const host::Terrain& terrain, host::Texture& out);

}  // namespace engine
