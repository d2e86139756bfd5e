/*
 * Builds solid shapes by appending vertices, normals, texture coordinates and triangle indices to
 * a Mesh the caller holds, so several shapes can share one mesh. Curved surfaces describe
 * themselves as a function of row and column and hand it to AddGrid, while flat faces and caps
 * push their own vertices. Triangles are first written in a convenient order and then turned to
 * agree with the normals. The closed loft works the other way round, settling its winding from the
 * enclosed volume and deriving normals from that. Bounds and the change mark are left to Finish,
 * which belongs after the last shape.
 */
#include "content/MeshKit.h"

#include <algorithm>
#include <cmath>

namespace content::kit {

namespace {

constexpr float Pi = 3.14159265358979f;

// Grows the three vertex arrays together, because one index addresses all of them, and returns the
// new vertex's index for use in triangles.
int Push(Mesh& m, const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return static_cast<int>(m.vertices.size()) - 1;
}

// Lengths of 1e-12 or less yield the fallback, which avoids dividing by zero when points coincide
// or normals cancel.
Vector3 Unit(const Vector3& v, const Vector3& fallback) {
    const float len = v.Magnitude();
    return len > 1e-12f ? v / len : fallback;
}

}  // namespace

// Lays (rows + 1) * (cols + 1) vertices, asking the callback for position and normal, then two
// triangles per cell. The callback must set both outputs. Surfaces that close on themselves still
// get a separate last row or column, so the texture coordinates can run the full 0 to 1 instead of
// jumping back at the seam.
void AddGrid(Mesh& m, int rows, int cols, const GridPoint& at) {
    const int base = static_cast<int>(m.vertices.size());
    const std::size_t firstIndex = m.triangles.size();
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= cols; ++j) {
            Vector3 p, n;
            at(i, j, p, n);
            Push(m, p, n,
                 {static_cast<float>(j) / static_cast<float>(std::max(cols, 1)),
                  static_cast<float>(i) / static_cast<float>(std::max(rows, 1))});
        }
    const int row = cols + 1;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            // With base 0 and cols 2 a row holds 3 vertices, so cell (1, 0) has a = 3 and b = 6
            // and gives triangles 3, 6, 7 and 3, 7, 4.
            const int a = base + i * row + j, b = a + row;
            m.triangles.insert(m.triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    FaceAlongNormals(m, firstIndex);
}

// Each face has four vertices of its own, 24 in all, because corners shared between faces could
// not carry three different flat normals.
void AddBox(Mesh& m, const Frame& f, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    const Vector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {-1.0f, 1.0f}) {
            const Vector3 n = axes[a] * sign;
            // The other two axes follow in cyclic order: for a = 1 (y), u is z and v is x. The
            // corner order is the same for both signs, so one of each pair of opposite faces comes
            // out reversed until FaceAlongNormals turns it.
            const Vector3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            const float hu = h[(a + 1) % 3], hv = h[(a + 2) % 3], hn = h[a];
            const std::size_t first = m.triangles.size();
            const int base = static_cast<int>(m.vertices.size());
            const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k)
                Push(m, f.Point(n * hn + u * (hu * su[k]) + v * (hv * sv[k])), f.Direction(n), uvs[k]);
            m.triangles.insert(m.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            FaceAlongNormals(m, first);
        }
}

// Spins a profile of (axial, radial) points round the frame's x axis. When given, radiusAt
// replaces the radius per segment and profile point, while the normals still come from the plain
// profile. Segments must be at least 1, as it is used as a divisor.
void AddLathe(Mesh& m, const Frame& f, const std::vector<Vector2>& profile, int segments,
              const std::function<float(int, int, float)>& radiusAt) {
    const int points = static_cast<int>(profile.size());
    if (points < 2) return;
    // The profile's normal in (axial, radial): perpendicular to its walk, pointing away from the
    // axis where the walk runs along it.
    std::vector<Vector2> normals(static_cast<std::size_t>(points));
    for (int k = 0; k < points; ++k) {
        const Vector2 prev = profile[static_cast<std::size_t>(std::max(k - 1, 0))];
        const Vector2 next = profile[static_cast<std::size_t>(std::min(k + 1, points - 1))];
        const Vector2 d{next.x - prev.x, next.y - prev.y};
        // Walking from (0, 1) to (2, 1) gives d = (2, 0) and n = (0, 1), away from the axis. The
        // same walk backwards gives (0, -1), and since winding follows the normals the surface
        // then faces inward.
        Vector2 n{-d.y, d.x};
        const float len = std::sqrt(n.x * n.x + n.y * n.y);
        n = len > 1e-9f ? Vector2{n.x / len, n.y / len} : Vector2{0, 1};
        normals[static_cast<std::size_t>(k)] = n;
    }
    AddGrid(m, segments, points - 1, [&](int i, int j, Vector3& p, Vector3& n) {
        // The last row reuses angle 0 exactly, so the seam closes without a rounding gap and
        // radiusAt gets the same segment number on both sides.
        const int seg = i % segments;
        const float angle = 2 * Pi * static_cast<float>(seg) / static_cast<float>(segments);
        const float c = std::cos(angle), s = std::sin(angle);
        const Vector2 q = profile[static_cast<std::size_t>(j)];
        const float r = radiusAt ? radiusAt(seg, j, q.y) : q.y;
        const Vector2 pn = normals[static_cast<std::size_t>(j)];
        p = f.Point({q.x, r * c, r * s});
        n = f.Direction({pn.x, pn.y * c, pn.y * s});
    });
}

void AddTube(Mesh& m, const Vector3& a, const Vector3& b, float radius, int segments) {
    const Vector3 axis = Unit(b - a, {0, 1, 0});
    // The helper axis switches to x when the tube is nearly vertical, since a cross product with
    // an almost parallel vector would be too short to give a reliable direction.
    const Vector3 side = Unit(
        std::fabs(axis.y) < 0.9f ? host::Cross(axis, Vector3{0, 1, 0}) : host::Cross(axis, Vector3{1, 0, 0}),
        {1, 0, 0});
    const Vector3 up = host::Cross(side, axis);
    AddGrid(m, segments, 1, [&](int i, int j, Vector3& p, Vector3& n) {
        const float angle = 2 * Pi * static_cast<float>(i % segments) / static_cast<float>(segments);
        n = side * std::cos(angle) + up * std::sin(angle);
        p = (j == 0 ? a : b) + n * radius;
    });
    // The caps repeat the rim vertices because their normals point along the axis, while those of
    // the wall point outward from it.
    for (int end = 0; end < 2; ++end) {
        const Vector3 c = end ? b : a;
        const Vector3 n = end ? axis : -axis;
        const std::size_t first = m.triangles.size();
        const int centre = Push(m, c, n, {0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            const float angle = 2 * Pi * static_cast<float>(i) / static_cast<float>(segments);
            Push(m, c + (side * std::cos(angle) + up * std::sin(angle)) * radius, n, {0.5f, 0.5f});
        }
        for (int i = 0; i < segments; ++i)
            m.triangles.insert(m.triangles.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % segments});
        FaceAlongNormals(m, first);
    }
}

// The ring lies in the frame's xy plane: major reaches from the centre to the middle of the tube,
// and minor is the tube's own radius.
void AddTorus(Mesh& m, const Frame& f, float major, float minor, int segments, int sides) {
    AddGrid(m, segments, sides, [&](int i, int j, Vector3& p, Vector3& n) {
        const float u = 2 * Pi * static_cast<float>(i % segments) / static_cast<float>(segments);
        const float v = 2 * Pi * static_cast<float>(j % sides) / static_cast<float>(sides);
        const Vector3 radial{std::cos(u), std::sin(u), 0};
        const Vector3 local = radial * std::cos(v) + Vector3{0, 0, std::sin(v)};
        p = f.Point(radial * major + local * minor);
        n = f.Direction(local);
    });
}

// The poles lie on the local y axis, where a whole row of vertices falls on one point. The radii
// must not be zero, as the normals divide by them.
void AddEllipsoid(Mesh& m, const Frame& f, const Vector3& radii, int rings, int segments) {
    AddGrid(m, rings, segments, [&](int i, int j, Vector3& p, Vector3& n) {
        const float phi = Pi * static_cast<float>(i) / static_cast<float>(rings);
        const float theta = 2 * Pi * static_cast<float>(j % segments) / static_cast<float>(segments);
        const Vector3 unit{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
        p = f.Point({unit.x * radii.x, unit.y * radii.y, unit.z * radii.z});
        // Dividing by the radii keeps the normal perpendicular to a stretched surface: with radii
        // (2, 1, 1), the unit point (0.707, 0.707, 0) gives about (0.447, 0.894, 0), leaning
        // towards the shorter axis.
        n = f.Direction(Unit({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z}, unit));
    });
}

void AddLens(Mesh& m, const Frame& f, float halfWidth, float halfHeight, float exponent, float depth,
             int segments) {
    std::vector<Vector3> rim;
    for (int i = 0; i < segments; ++i) {
        const float angle = 2 * Pi * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(angle), s = std::sin(angle);
        // Exponent 2 gives an ellipse and larger ones a squarer outline: at 45 degrees, exponent 4
        // raises 0.707 to the power 0.5, reaching 0.841 of each half size. The power is taken of
        // the absolute value and the sign restored after, since a negative base with a fractional
        // power has no real result.
        const float e = 2 / exponent;
        rim.push_back({halfWidth * std::copysign(std::pow(std::fabs(c), e), c),
                       halfHeight * std::copysign(std::pow(std::fabs(s), e), s), 0});
    }
    // The face, slightly domed, then the side wall back to the body.
    std::size_t first = m.triangles.size();
    const int centre = Push(m, f.Point({0, 0, depth * 0.3f}), f.Direction({0, 0, 1}), {0.5f, 0.5f});
    for (const Vector3& r : rim)
        Push(m, f.Point(r), f.Direction({0, 0, 1}),
             {0.5f + r.x / (2 * halfWidth), 0.5f + r.y / (2 * halfHeight)});
    for (int i = 0; i < segments; ++i)
        m.triangles.insert(m.triangles.end(), {centre, centre + 1 + i, centre + 1 + (i + 1) % segments});
    FaceAlongNormals(m, first);
    AddGrid(m, segments, 1, [&](int i, int j, Vector3& p, Vector3& n) {
        const Vector3 r = rim[static_cast<std::size_t>(i % segments)];
        n = f.Direction(Unit({r.x / (halfWidth * halfWidth), r.y / (halfHeight * halfHeight), 0}, {1, 0, 0}));
        p = f.Point(j == 0 ? r : Vector3{r.x, r.y, -depth});
    });
}

// Joins rings into one closed skin with a fan at both ends. Every ring needs as many points as the
// first, because the indices assume that count. Vertices are shared round the seam and with the
// end fans, so shading is smooth across those edges too.
void AddClosedLoft(Mesh& m, const std::vector<std::vector<Vector3>>& rings) {
    if (rings.size() < 2 || rings.front().size() < 3) return;
    const int count = static_cast<int>(rings.front().size());
    const int base = static_cast<int>(m.vertices.size());
    const std::size_t first = m.triangles.size();
    for (const auto& ring : rings)
        for (const Vector3& p : ring) {
            m.vertices.push_back(p);
            m.uv.push_back({0, 0});
        }
    const int rows = static_cast<int>(rings.size());
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < count; ++j) {
            const int a = base + i * count + j, b = base + (i + 1) * count + j;
            const int c = base + (i + 1) * count + (j + 1) % count, d = base + i * count + (j + 1) % count;
            m.triangles.insert(m.triangles.end(), {a, b, c, a, c, d});
        }
    Vector3 centres[2];
    for (int end = 0; end < 2; ++end) {
        const auto& ring = end ? rings.back() : rings.front();
        Vector3 c{0, 0, 0};
        for (const Vector3& p : ring)
            c += p;
        centres[end] = c / static_cast<float>(count);
        const int hub = static_cast<int>(m.vertices.size());
        m.vertices.push_back(centres[end]);
        m.uv.push_back({0.5f, 0.5f});
        const int ringBase = base + (end ? (rows - 1) * count : 0);
        for (int j = 0; j < count; ++j) {
            const int a = ringBase + j, b = ringBase + (j + 1) % count;
            // The two fans wind oppositely so that each runs its rim edges against the side walls.
            // The whole skin is then consistent, and a single test can orient it.
            if (end)
                m.triangles.insert(m.triangles.end(), {hub, b, a});
            else
                m.triangles.insert(m.triangles.end(), {hub, a, b});
        }
    }
    // Outward: the enclosed volume comes out positive.
    double volume = 0;
    for (std::size_t t = first; t + 2 < m.triangles.size(); t += 3) {
        const Vector3& a = m.vertices[static_cast<std::size_t>(m.triangles[t])];
        const Vector3& b = m.vertices[static_cast<std::size_t>(m.triangles[t + 1])];
        const Vector3& c = m.vertices[static_cast<std::size_t>(m.triangles[t + 2])];
        // Adds six times the signed volume between the triangle and the origin: (1, 0, 0), (0, 1,
        // 0), (0, 0, 1) adds 1. On a closed skin the sum's sign does not depend on where the
        // origin lies.
        volume += host::Dot(a, host::Cross(b, c));
    }
    if (volume < 0)
        for (std::size_t t = first; t + 2 < m.triangles.size(); t += 3)
            std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    // Only positions and texture coordinates were pushed above, so the normals are brought level
    // here, with zeros for the new vertices to sum into.
    m.normals.resize(static_cast<std::size_t>(base));
    m.normals.resize(m.vertices.size(), Vector3{0, 0, 0});
    for (std::size_t t = first; t + 2 < m.triangles.size(); t += 3) {
        const auto ia = static_cast<std::size_t>(m.triangles[t]),
                   ib = static_cast<std::size_t>(m.triangles[t + 1]),
                   ic = static_cast<std::size_t>(m.triangles[t + 2]);
        // The cross product is left at its full length, twice the triangle's area, so larger faces
        // weigh more in the average. It has to follow the flip above, or the normals would point
        // inward.
        const Vector3 face = host::Cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]);
        m.normals[ia] += face;
        m.normals[ib] += face;
        m.normals[ic] += face;
    }
    for (std::size_t v = static_cast<std::size_t>(base); v < m.normals.size(); ++v)
        m.normals[v] = Unit(m.normals[v], {0, 1, 0});
}

// Returns a ring at constant z without repeating the first point at the end, the form
// AddClosedLoft expects.
std::vector<Vector3> SuperRing(float cx, float cy, float z, float hx, float hy, float exponent, int count) {
    std::vector<Vector3> ring;
    const float e = 2 / exponent;
    for (int i = 0; i < count; ++i) {
        const float angle = 2 * Pi * static_cast<float>(i) / static_cast<float>(count);
        const float c = std::cos(angle), s = std::sin(angle);
        ring.push_back({cx + hx * std::copysign(std::pow(std::fabs(c), e), c),
                        cy + hy * std::copysign(std::pow(std::fabs(s), e), s), z});
    }
    return ring;
}

// Reverses each triangle from firstIndex on whose geometric face opposes the sum of its corner
// normals. The normals must already be in place, and firstIndex must be the start of a triangle.
// Triangles without area give a zero product and stay as they are.
void FaceAlongNormals(Mesh& m, std::size_t firstIndex) {
    for (std::size_t t = firstIndex; t + 2 < m.triangles.size(); t += 3) {
        const auto ia = static_cast<std::size_t>(m.triangles[t]);
        const auto ib = static_cast<std::size_t>(m.triangles[t + 1]);
        const auto ic = static_cast<std::size_t>(m.triangles[t + 2]);
        const Vector3 face = host::Cross(m.vertices[ib] - m.vertices[ia], m.vertices[ic] - m.vertices[ia]);
        const Vector3 n = m.normals[ia] + m.normals[ib] + m.normals[ic];
        if (host::Dot(face, n) < 0) std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    }
}

void Finish(Mesh& m) {
    m.RecalculateBounds();
    m.MarkChanged();
}

}  // namespace content::kit
