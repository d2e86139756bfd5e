#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/GlMeshPool.h"
#include "engine/render/GlObjects.h"
#include "engine/render/MeshTwins.h"
#include "engine/render/RevisionCache.h"
#include "host/core/Host.h"
#include "host/core/Ref.h"
#include "host/mesh/Mesh.h"
#include "host/render/Material.h"
#include "host/render/Terrain.h"
#include "host/render/Texture.h"

namespace engine {

// A mesh on the GPU: interleaved position, normal, uv; 32-bit indices.
struct GpuMesh {
    GlVertexArray vao;
    GlBuffer vbo, ibo;
    GLsizei indexCount = 0;
};

// A terrain's drawn surface and splat map, built on the CPU and uploaded as any mesh and texture.
struct GpuTerrain {
    host::Ref<host::Terrain> terrain;
    std::uint64_t revision = 0;
    std::shared_ptr<host::Mesh> mesh = std::make_shared<host::Mesh>();
    std::shared_ptr<host::Texture> splat = std::make_shared<host::Texture>();
};

// What the passes share: meshes and textures uploaded once and again when their revision changes,
// terrain surfaces, a white texture for "none" and the material of renderers without one.
class GlResources {
public:
    explicit GlResources(host::Host& host);

    GpuMesh& Mesh(const std::shared_ptr<host::Mesh>& mesh);
    // The mesh to draw for a renderer's: an unchanged twin of it met before, or itself (MeshTwins).
    std::shared_ptr<host::Mesh> Drawn(const std::shared_ptr<host::Mesh>& mesh) { return twins_.Drawn(mesh); }
    // The shared buffers of the multi-draw path (made on first use); a mesh drawn from them is not
    // uploaded on its own as well.
    GlMeshPool& Pool();
    GLuint Texture(const std::shared_ptr<const host::Texture>& texture);
    GpuTerrain& Terrain(host::Terrain& terrain);
    GLuint White() const { return white_.Id(); }
    const host::Material& DefaultMaterial() const { return defaultMaterial_; }
    host::Host& GetHost() const { return host_; }

    std::uint64_t MeshUploads() const { return meshes_.Uploads() + pool_.Uploads(); }
    std::uint64_t TextureUploads() const { return textures_.Uploads(); }
    // Every 64 frames: drops what belonged to assets and terrains that are gone.
    void Sweep();

private:
    host::Host& host_;
    GlTexture white_;
    RevisionCache<host::Mesh, GpuMesh> meshes_;
    GlMeshPool pool_;
    MeshTwins twins_;
    bool poolReady_ = false;
    RevisionCache<const host::Texture, GlTexture> textures_;
    std::unordered_map<const host::Terrain*, GpuTerrain> terrains_;
    host::Material defaultMaterial_{host::Color(0.8f, 0.8f, 0.8f, 1)};
};

}  // namespace engine
