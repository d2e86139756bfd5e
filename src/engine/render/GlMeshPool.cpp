/*
 * Packs many meshes into one vertex buffer and one index buffer, so a single vertex array serves
 * them all and indirect commands can draw them in batches. Get passes Upload to the mesh cache as
 * its filler; Upload converts the mesh with MeshVertexData, makes room through Reserve and records
 * the slot's place. Space is only ever appended, and Sweep restarts the pool when too much of it
 * is waste.
 */
#include "engine/render/GlMeshPool.h"

#include <algorithm>

#include "engine/render/GlInstances.h"
#include "engine/render/GlVertexLayout.h"

namespace engine {

namespace {

// Position 3, normal 3, uv 2, giving a stride of 32 bytes; Attach's offsets and MeshVertexData's
// writes must agree with it.
constexpr std::size_t kFloatsPerVertex = 8;

// The attribute pointers and the index buffer binding are recorded in the bound vertex array, so
// the pool's own must be bound first.
void Attach(GLuint vbo, GLuint ibo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    SetVertexLayout(kFloatsPerVertex * sizeof(float),
                    {{0, 3, 0}, {1, 3, 3 * sizeof(float)}, {2, 2, 6 * sizeof(float)}});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
}

// A bigger buffer holding what the old one held.
GlBuffer Grow(const GlBuffer& old, std::size_t usedBytes, std::size_t bytes) {
    GlBuffer grown = GlBuffer::Make();
    // The copy targets are not part of vertex array state, so growing disturbs no array's index
    // binding.
    glBindBuffer(GL_COPY_WRITE_BUFFER, grown.Id());
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    if (old && usedBytes) {
        glBindBuffer(GL_COPY_READ_BUFFER, old.Id());
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                            static_cast<GLsizeiptr>(usedBytes));
    }
    return grown;
}

}  // namespace

void MeshVertexData(const host::Mesh& mesh, std::vector<float>& data, std::vector<std::uint32_t>& indices) {
    const std::size_t n = mesh.vertices.size();
    const host::Mesh* source = &mesh;
    host::Mesh withNormals;
    // A normal count that differs from the vertex count is treated as no normals. They are
    // computed on a copy, since the caller's mesh is const.
    if (mesh.normals.size() != n) {
        withNormals.vertices = mesh.vertices;
        withNormals.triangles = mesh.triangles;
        withNormals.RecalculateNormals();
        source = &withNormals;
    }
    data.resize(n * kFloatsPerVertex);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &data[i * kFloatsPerVertex];
        const host::Vector3& p = mesh.vertices[i];
        const host::Vector3& nn = source->normals[i];
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
        v[3] = nn.x;
        v[4] = nn.y;
        v[5] = nn.z;
        // Vertices past the end of a missing or shorter uv list get 0, 0.
        if (i < mesh.uv.size()) {
            v[6] = mesh.uv[i].x;
            v[7] = mesh.uv[i].y;
        } else {
            v[6] = v[7] = 0;
        }
    }
    // Out-of-range indices would read past the buffer on the GPU.
    indices.resize(mesh.triangles.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const int t = mesh.triangles[i];
        indices[i] = t >= 0 && static_cast<std::size_t>(t) < n ? static_cast<std::uint32_t>(t) : 0u;
    }
}

void GlMeshPool::Init() {
    vao_ = GlVertexArray::Make();
    baseInstances_ = GlBuffer::Make();
    // Element i holds the value i, so a fetch from this buffer returns the element's own index as
    // a float.
    std::vector<float> bases(GlInstanceBuffer::MaxPerDraw);
    for (std::size_t i = 0; i < bases.size(); ++i)
        bases[i] = static_cast<float>(i);
    glBindVertexArray(vao_.Id());
    glBindBuffer(GL_ARRAY_BUFFER, baseInstances_.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bases.size() * sizeof(float)), bases.data(),
                 GL_STATIC_DRAW);
    SetVertexLayout(sizeof(float), {{3, 1, 0, 0x40000000u}});
    glBindVertexArray(0);
    // Starts with 65536 vertices (2 MiB) and 131072 indices (512 KiB).
    Reserve(1 << 16, 1 << 17);
}

void GlMeshPool::Reserve(std::size_t vertices, std::size_t indices) {
    if (vertices <= vertexCapacity_ && indices <= indexCapacity_ && vbo_) return;
    glBindVertexArray(0);
    if (vertices > vertexCapacity_ || !vbo_) {
        // At least doubles, so repeated appends copy rarely: from 65536, a need of 70000 gives
        // 131072, while a need of 200000 is taken exactly.
        const std::size_t capacity = std::max(vertices, vertexCapacity_ * 2);
        vbo_ = Grow(vbo_, usedVertices_ * kFloatsPerVertex * sizeof(float),
                    capacity * kFloatsPerVertex * sizeof(float));
        vertexCapacity_ = capacity;
    }
    if (indices > indexCapacity_ || !ibo_) {
        const std::size_t capacity = std::max(indices, indexCapacity_ * 2);
        ibo_ = Grow(ibo_, usedIndices_ * sizeof(std::uint32_t), capacity * sizeof(std::uint32_t));
        indexCapacity_ = capacity;
    }
    glBindVertexArray(vao_.Id());
    // A grown buffer has a new name and the vertex array still refers to the old one, so both are
    // attached again even if only one grew.
    Attach(vbo_.Id(), ibo_.Id());
    glBindVertexArray(0);
}

void GlMeshPool::Upload(PooledMesh& slot, const host::Mesh& mesh) {
    MeshVertexData(mesh, vertices_, indices_);
    const std::size_t n = vertices_.size() / kFloatsPerVertex, count = indices_.size();
    // Unchanged counts are overwritten in place. Otherwise the mesh moves to the end and its
    // former range lies unused until Sweep restarts the pool. Reserve runs before the used counts
    // rise, because Grow copies only what is already filled.
    if (slot.vertexCount != n || slot.indexCount != count) {
        Reserve(usedVertices_ + n, usedIndices_ + count);
        slot.baseVertex = static_cast<GLint>(usedVertices_);
        slot.firstIndex = static_cast<GLuint>(usedIndices_);
        slot.vertexCount = static_cast<GLuint>(n);
        slot.indexCount = static_cast<GLuint>(count);
        usedVertices_ += n;
        usedIndices_ += count;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, vbo_.Id());
    glBufferSubData(
        GL_COPY_WRITE_BUFFER,
        static_cast<GLintptr>(static_cast<std::size_t>(slot.baseVertex) * kFloatsPerVertex * sizeof(float)),
        static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data());
    // Indices stay relative to the mesh's own first vertex; the draw command's base vertex shifts
    // them, so moving a mesh needs no rewriting.
    glBindBuffer(GL_COPY_WRITE_BUFFER, ibo_.Id());
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(slot.firstIndex * sizeof(std::uint32_t)),
                    static_cast<GLsizeiptr>(count * sizeof(std::uint32_t)), indices_.data());
}

void GlMeshPool::MultiDraw(std::size_t first, std::size_t count) const {
    // With an indirect buffer bound, the pointer argument is a byte offset into it. The caller
    // must have that buffer and the pool's vertex array bound; the final stride of 0 means tightly
    // packed commands.
    const void* at = reinterpret_cast<const void*>(first * sizeof(GlDrawCommand));
    glMultiDrawElementsIndirect(GL_TRIANGLES, GL_UNSIGNED_INT, at, static_cast<GLsizei>(count), 0);
}

const PooledMesh& GlMeshPool::Get(const std::shared_ptr<host::Mesh>& mesh) {
    return meshes_.Get(mesh, [this](PooledMesh& slot, const host::Mesh& m) { Upload(slot, m); });
}

void GlMeshPool::Sweep() {
    // Slots own no GL objects, only ranges in the shared buffers, so dropping one has nothing to
    // delete.
    meshes_.Sweep([](PooledMesh&) {});
    // Only vertices are weighed: 300000 used with 140000 live restarts the pool, with 160000 live
    // it does not, and up to 262144 used it never does.
    std::size_t live = 0;
    meshes_.ForEach([&live](const PooledMesh& slot) { live += slot.vertexCount; });
    // Waste past half the pool (and worth the uploads): everything goes in again from the start.
    if (usedVertices_ > (1u << 18) && usedVertices_ > 2 * live) {
        // Places obtained from Get before this point no longer hold, so Sweep must not run between
        // Get and the draws that use its result. Buffers keep their capacity, and meshes are
        // placed again from offset 0.
        meshes_.Clear([](PooledMesh&) {});
        usedVertices_ = usedIndices_ = 0;
    }
}

}  // namespace engine
