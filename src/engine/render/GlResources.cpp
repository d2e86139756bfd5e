/*
 * Keeps the GPU copies of meshes, textures and terrains and hands them to the passes, uploading
 * when a copy is missing or its source's revision has moved on. Lookups go through caches that
 * share one Sweep, which drops entries no longer needed. Both uploading and sweeping make or
 * delete GL objects, so the context must be current. A missing texture is served as a single white
 * pixel.
 */
#include "engine/render/GlResources.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/render/EffectGeometry.h"
#include "engine/render/GlVertexLayout.h"

namespace engine {

namespace {

// Later uploads refill the same GL objects, so the vertex array stays valid.
void UploadMesh(GpuMesh& g, const host::Mesh& mesh) {
    if (!g.vao) {
        g.vao = GlVertexArray::Make();
        g.vbo = GlBuffer::Make();
        g.ibo = GlBuffer::Make();
    }
    std::vector<float> data;
    std::vector<std::uint32_t> indices;
    MeshVertexData(mesh, data, indices);
    // Bound before the index buffer, because the vertex array records that binding; it is unbound
    // at the end for the same reason.
    glBindVertexArray(g.vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo.Id());
    // A nonzero index count means an earlier upload, so a mesh that changes is marked dynamic from
    // its second upload on. The count is therefore set last.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 g.indexCount ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo.Id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Eight floats make a 32-byte vertex: position at byte 0, normal at 12, uv at 24.
    SetVertexLayout(8 * sizeof(float), {{0, 3, 0}, {1, 3, 3 * sizeof(float)}, {2, 2, 6 * sizeof(float)}});
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
}

void UploadTexture(GlTexture& t, const host::Texture& tex) {
    if (!t) t = GlTexture::Make();
    glBindTexture(GL_TEXTURE_2D, t.Id());
    // Rows are tightly packed. With an alignment of 8, a 3-pixel row of 12 bytes would be read as
    // 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Guards glTexImage2D from reading past the pixels: a 4 by 4 texture must have exactly 64
    // bytes. Anything else becomes one white pixel.
    const bool valid = tex.Width() > 0 && tex.Height() > 0 &&
                       tex.Pixels().size() ==
                           static_cast<std::size_t>(tex.Width()) * static_cast<std::size_t>(tex.Height()) * 4;
    static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? tex.Width() : 1, valid ? tex.Height() : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, valid ? tex.Pixels().data() : kWhite);
    const GLint wrap = tex.wrap == host::Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool point = tex.filter == host::Texture::Filter::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    if (tex.mipmaps && valid) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glGenerateMipmap(GL_TEXTURE_2D);
        // Ground seen at a glancing angle stays sharp into the distance where the driver allows.
        const float maxAnisotropy = [] {
            float most = 0;
            if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
                glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
            return most;
        }();
        // Capped at 8, so a driver limit of 16 gives 8 and one of 4 gives 4. Without the extension
        // the limit stays 0 and this is skipped.
        if (maxAnisotropy > 1 && !point)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(maxAnisotropy, 8.0f));
    } else {
        // A filter that reads mipmaps would leave a texture without them incomplete, and GL's
        // default is such a filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
    }
}

// The GL objects go with their entries.
template <class State>
void Keep(State&) {}

}  // namespace

// Makes a texture at once, so the context has to exist before this object does.
GlResources::GlResources(host::Host& host) : host_(host), white_(GlTexture::Make()) {
    static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, white_.Id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Set up on first use, so a renderer that never pools meshes makes no pool buffers; Sweep checks
// the same flag.
GlMeshPool& GlResources::Pool() {
    if (!poolReady_) {
        pool_.Init();
        poolReady_ = true;
    }
    return pool_;
}

GpuMesh& GlResources::Mesh(const std::shared_ptr<host::Mesh>& mesh) {
    return meshes_.Get(mesh, UploadMesh);
}

GLuint GlResources::Texture(const std::shared_ptr<const host::Texture>& texture) {
    if (!texture) return white_.Id();
    return textures_.Get(texture, UploadTexture).Id();
}

GpuTerrain& GlResources::Terrain(host::Terrain& terrain) {
    GpuTerrain& gt = terrains_[&terrain];
    // The revision alone is not enough, since a new entry's could happen to match. The map's key
    // is an address, so the entry's own terrain is tested too. A rebuild writes into the entry's
    // existing mesh and splat texture.
    if (!gt.terrain || gt.revision != terrain.Revision()) {
        gt.terrain = &terrain;
        gt.revision = terrain.Revision();
        BuildTerrainMesh(terrain, *gt.mesh);
        BuildSplatTexture(terrain, *gt.splat);
    }
    return gt;
}

void GlResources::Sweep() {
    // Entries whose terrain now reads as null go, and their mesh and splat references with them,
    // ahead of the mesh and texture sweeps below.
    std::erase_if(terrains_, [](const auto& e) { return !e.second.terrain; });
    meshes_.Sweep(Keep<GpuMesh>);
    if (poolReady_) pool_.Sweep();
    twins_.Sweep();
    textures_.Sweep(Keep<GlTexture>);
}

}  // namespace engine
