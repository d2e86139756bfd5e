/*
 * Builds four simple meshes in code and serves them by key. InstallPrimitiveMeshes gives the
 * resource service one function that builds a mesh and one that tells whether a key is known; the
 * first strips "mesh:" and passes the rest to MakePrimitive, which picks a shape and finishes it
 * with bounds and a change mark. The cube and the plane are wound correctly as they are written,
 * while the sphere and the cylinder end with a pass of FaceOutwards.
 */
#include "content/PrimitiveMeshes.h"

#include <algorithm>

#include <cmath>
#include <string>

#include "host/core/Host.h"
#include "host/math/Mathf.h"
#include "host/reflect/Resources.h"

namespace content {

namespace {

using host::Vector2;
using host::Vector3;

// Appends a square of side 2 * half, lying `half` from the origin along n. u and v must be
// perpendicular unit vectors with Cross(u, v) = n, since both triangles turn from u towards v.
// Faces don't share corners: a vertex holds one normal, and a cube corner needs three.
void Quad(host::Mesh& m, const Vector3& n, const Vector3& u, const Vector3& v, float half) {
    // Read before the corners go in, so indices stay right on a mesh that already has faces: the
    // cube's third face starts at 8 and writes 8, 9, 10, 8, 10, 11.
    const int base = static_cast<int>(m.vertices.size());
    const Vector3 c = n * half;
    const Vector3 corners[4] = {c - u * half - v * half, c + u * half - v * half, c + u * half + v * half,
                                c - u * half + v * half};
    const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(corners[i]);
        m.normals.push_back(n);
        m.uv.push_back(uvs[i]);
    }
    for (int i : {0, 1, 2, 0, 2, 3})
        m.triangles.push_back(base + i);
}

std::shared_ptr<host::Mesh> Cube() {
    auto m = std::make_shared<host::Mesh>();
    // For each face, Cross(u, v) is the outward normal.
    Quad(*m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.5f);
    Quad(*m, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0.5f);
    Quad(*m, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 0.5f);
    Quad(*m, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 0.5f);
    Quad(*m, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0.5f);
    Quad(*m, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, 0.5f);
    return m;
}

// Turns every triangle whose face points into the shape (seen from `inside`) the other way.
void FaceOutwards(host::Mesh& m, const Vector3& inside) {
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const Vector3& a = m.vertices[static_cast<std::size_t>(m.triangles[t])];
        const Vector3& b = m.vertices[static_cast<std::size_t>(m.triangles[t + 1])];
        const Vector3& c = m.vertices[static_cast<std::size_t>(m.triangles[t + 2])];
        const Vector3 centre = (a + b + c) / 3.0f;
        // On a convex shape the way from an inner point to the triangle's centre leads out, so a
        // negative product means the face looks in. Swapping two corners reverses it; a product of
        // 0 changes nothing.
        if (host::Dot(host::Cross(b - a, c - a), centre - inside) < 0)
            std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    }
}

std::shared_ptr<host::Mesh> Sphere(int rings = 16, int segments = 24) {
    auto m = std::make_shared<host::Mesh>();
    for (int r = 0; r <= rings; ++r) {
        const float phi = host::Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        // The last column repeats the first one's positions with u = 1 instead of 0, so the
        // texture doesn't run backwards across the closing strip. The defaults give 17 x 25 = 425
        // vertices.
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * host::Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            m->vertices.push_back(n * 0.5f);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             1 - static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s, b = a + row;
            // In the top row a and a + 1 both lie on the pole, in the bottom row b and b + 1 do;
            // the triangle using such a pair would have no area and is left out.
            if (r > 0) m->triangles.insert(m->triangles.end(), {a, a + 1, b});
            if (r < rings - 1) m->triangles.insert(m->triangles.end(), {a + 1, b + 1, b});
        }
    FaceOutwards(*m, {});
    return m;
}

std::shared_ptr<host::Mesh> Cylinder(int segments = 24) {
    auto m = std::make_shared<host::Mesh>();
    for (int s = 0; s <= segments; ++s) {  // the side: two rings with outward normals
        const float theta = 2 * host::Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
        const Vector3 n{std::cos(theta), 0, std::sin(theta)};
        for (float y : {-1.0f, 1.0f}) {
            m->vertices.push_back(n * 0.5f + Vector3{0, y, 0});
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments), (y + 1) / 2});
        }
    }
    for (int s = 0; s < segments; ++s) {
        // Vertices alternate bottom and top, so a and a + 1 form one upright edge, a + 2 and a + 3
        // the next.
        const int a = 2 * s;
        m->triangles.insert(m->triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
    }
    for (float y : {-1.0f, 1.0f}) {  // the caps: a fan round a centre vertex
        const int centre = static_cast<int>(m->vertices.size());
        m->vertices.push_back({0, y, 0});
        m->normals.push_back({0, y, 0});
        m->uv.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float theta = 2 * host::Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            // The rim is stored again for the caps because its normals run along y here, not
            // sideways; shared vertices would shade the edge as if it were rounded.
            m->vertices.push_back({0.5f * std::cos(theta), y, 0.5f * std::sin(theta)});
            m->normals.push_back({0, y, 0});
            m->uv.push_back({0.5f + 0.5f * std::cos(theta), 0.5f + 0.5f * std::sin(theta)});
        }
        for (int s = 0; s < segments; ++s)
            m->triangles.insert(m->triangles.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
    // The side and the top cap were appended facing in, as both caps use the same order; this
    // turns them and leaves the bottom cap alone.
    FaceOutwards(*m, {});
    return m;
}

std::shared_ptr<host::Mesh> Plane(int cells = 10) {
    auto m = std::make_shared<host::Mesh>();
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(cells);
            const float fz = static_cast<float>(z) / static_cast<float>(cells);
            // The size stays 10 x 10 whatever `cells` is, which must be at least 1; with 10 cells
            // the points stand 1 apart, from -5 to 5.
            m->vertices.push_back({(fx - 0.5f) * 10, 0, (fz - 0.5f) * 10});
            m->normals.push_back({0, 1, 0});
            m->uv.push_back({fx, fz});
        }
    const int row = cells + 1;
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int a = z * row + x;
            // Cross((a+row) - a, (a+1) - a) = Cross(+z, +x) = +y.
            m->triangles.insert(m->triangles.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
        }
    return m;
}

}  // namespace

// Names carry no "mesh:" prefix and must match exactly; an unknown one gives null. A known one
// gives a newly built mesh on each call.
std::shared_ptr<host::Mesh> MakePrimitive(std::string_view name) {
    std::shared_ptr<host::Mesh> m;
    if (name == "cube")
        m = Cube();
    else if (name == "sphere")
        m = Sphere();
    else if (name == "cylinder")
        m = Cylinder();
    else if (name == "plane")
        m = Plane();
    if (m) {
        m->RecalculateBounds();
        m->MarkChanged();
    }
    return m;
}

void InstallPrimitiveMeshes(host::Host& host) {
    auto* resources = host.Service<host::Resources>();
    if (!resources) return;
    // The builder keeps a reference to the host for its log, so the host must outlive the
    // provider.
    resources->SetProvider<host::Mesh>(
        [&host](std::string_view key) -> std::shared_ptr<host::Mesh> {
            constexpr std::string_view prefix = "mesh:";
            std::shared_ptr<host::Mesh> m;
            // substr stops at the key's end, so a key shorter than the prefix just fails to match.
            if (key.substr(0, prefix.size()) == prefix) m = MakePrimitive(key.substr(prefix.size()));
            if (!m)
                host.GetLog().Error(
                    "Unknown mesh '{0}' (primitives: mesh:cube, mesh:sphere, mesh:cylinder, mesh:plane)",
                    std::string(key));
            return m;
        },
        [](std::string_view key) {
            // Answers without building a mesh. A shape added to MakePrimitive needs its key here
            // as well, and in the error text above.
            constexpr std::string_view names[] = {"mesh:cube", "mesh:sphere", "mesh:cylinder", "mesh:plane"};
            return std::find(std::begin(names), std::end(names), key) != std::end(names);
        });
}

}  // namespace content
