#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/math/Bounds.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"

namespace host {

// A readable, writable triangle mesh kept on the CPU. Damage deforms the vertices in place, mesh
// colliders and renderers rebuild from it; whoever edits the arrays calls MarkChanged() (the
// Recalculate and Set helpers do so themselves) so that they notice by the revision.
// Triangles are index triples wound clockwise seen from their front side.
class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // one per vertex, or empty
    std::vector<Vector2> uv;       // one per vertex, or empty
    std::vector<int> triangles;    // three vertex indices per triangle
    Bounds bounds;                 // of the vertices, in mesh coordinates

    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

    std::size_t VertexCount() const { return vertices.size(); }
    std::size_t TriangleCount() const { return triangles.size() / 3; }

    // Bumped by every change made through this class or announced by MarkChanged().
    std::uint64_t Revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

    void SetVertices(std::vector<Vector3> v) {
        vertices = std::move(v);
        MarkChanged();
    }
    void SetTriangles(std::vector<int> t) {
        triangles = std::move(t);
        MarkChanged();
    }
    void Clear();

    // Each vertex's normal is the area-weighted mean of the faces using it. Triangles naming a
    // vertex that does not exist are skipped; a vertex no face uses gets a zero normal.
    void RecalculateNormals();
    // The box around the vertices (an empty box at the origin for no vertices).
    void RecalculateBounds();

private:
    std::uint64_t revision_ = 0;
};

// The same vertices, normals, uvs and triangles, byte for byte (names, bounds and revisions aside).
bool SameGeometry(const Mesh& a, const Mesh& b);

}  // namespace host
