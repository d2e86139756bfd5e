/*
 * Compares, empties and re-derives mesh data. Normals and bounds are computed from the current
 * arrays and go stale when vertices move, until recalculated. Each mutating function calls
 * MarkChanged() last, after its data is complete.
 */
#include "host/mesh/Mesh.h"

#include <cstring>

namespace host {

namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // Bitwise, so 0.0 and -0.0 differ. The empty test keeps a possibly null data() away from
    // memcmp.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

bool SameGeometry(const Mesh& a, const Mesh& b) {
    return SameBytes(a.vertices, b.vertices) && SameBytes(a.normals, b.normals) && SameBytes(a.uv, b.uv) &&
           SameBytes(a.triangles, b.triangles);
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    triangles.clear();
    bounds = Bounds();
    MarkChanged();
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{});
    const std::size_t count = vertices.size();
    // The sign is tested first because a negative index would become huge when cast.
    auto valid = [count](int i) { return i >= 0 && static_cast<std::size_t>(i) < count; };
    // Writing t + 2 < size ignores an incomplete last triple and avoids unsigned wraparound on
    // short arrays.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const int ia = triangles[t], ib = triangles[t + 1], ic = triangles[t + 2];
        if (!valid(ia) || !valid(ib) || !valid(ic)) continue;
        const Vector3& a = vertices[static_cast<std::size_t>(ia)];
        // Unnormalised: its length is twice the face's area, which weights the mean.
        const Vector3 face =
            Cross(vertices[static_cast<std::size_t>(ib)] - a, vertices[static_cast<std::size_t>(ic)] - a);
        normals[static_cast<std::size_t>(ia)] += face;
        normals[static_cast<std::size_t>(ib)] += face;
        normals[static_cast<std::size_t>(ic)] += face;
    }
    for (Vector3& n : normals)
        n = n.Normalized();
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = Bounds();
    } else {
        // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
        Vector3 lo = vertices.front(), hi = vertices.front();
        for (const Vector3& v : vertices) {
            lo = Min(lo, v);
            hi = Max(hi, v);
        }
        bounds = Bounds::FromMinMax(lo, hi);
    }
    MarkChanged();
}

}  // namespace host
