#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/RevisionCache.h"
#include "host/mesh/Mesh.h"

namespace engine {

// A mesh's vertices as the renderer lays them out (position, normal, uv interleaved; normals made
// when the mesh has none) and its indices, out-of-range ones collapsed onto vertex 0.
void MeshVertexData(const host::Mesh& mesh, std::vector<float>& vertices,
                    std::vector<std::uint32_t>& indices);

// Where a mesh lies in the pool's buffers.
struct PooledMesh {
    GLint baseVertex = 0;
    GLuint firstIndex = 0;
    GLuint vertexCount = 0;
    GLuint indexCount = 0;
};

// One draw of a multi-draw call, as GL reads it from the indirect buffer.
struct GlDrawCommand {
    GLuint count, instanceCount, firstIndex;
    GLint baseVertex;
    GLuint baseInstance;
};

// Every mesh in one vertex buffer and one index buffer behind one vertex array, so that draws of
// different meshes can go in one multi-draw call. A mesh changed in place (a dent) is written over
// where it lies; one that changed size moves to the end. The space left behind is taken back by
// starting over once it outgrows what is in use: the meshes upload again as they are drawn.
// Attribute 3 reads the draw's base instance (a divisor too large to ever advance), which the
// instanced programs add to gl_InstanceID.
class GlMeshPool {
public:
    void Init();
    // `count` commands from `first` in the bound indirect buffer, with the pool's vertex array bound.
    void MultiDraw(std::size_t first, std::size_t count) const;
    const PooledMesh& Get(const std::shared_ptr<host::Mesh>& mesh);
    GLuint VertexArray() const { return vao_.Id(); }
    // Drops what belonged to meshes that are gone, and starts over when most of the pool is waste.
    void Sweep();
    std::uint64_t Uploads() const { return meshes_.Uploads(); }
    std::size_t UsedVertices() const { return usedVertices_; }

private:
    void Upload(PooledMesh& slot, const host::Mesh& mesh);
    void Reserve(std::size_t vertices, std::size_t indices);

    RevisionCache<host::Mesh, PooledMesh> meshes_;
    GlVertexArray vao_;
    GlBuffer vbo_, ibo_, baseInstances_;
    std::size_t usedVertices_ = 0, usedIndices_ = 0;
    std::size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    std::vector<float> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace engine
