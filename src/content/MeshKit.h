#pragma once

#include <functional>
#include <vector>

#include "host/math/Quaternion.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/mesh/Mesh.h"

// Small pieces the body builder assembles meshes from. Every helper appends to a mesh, fills
// normals and uvs, and winds each triangle so that Cross(b - a, c - a) faces out.
namespace content::kit {

using host::Mesh;
using host::Quaternion;
using host::Vector2;
using host::Vector3;

// A pose applied to what a helper appends.
struct Frame {
    Vector3 origin{0, 0, 0};
    Quaternion rotation = Quaternion::Identity();
    Vector3 Point(const Vector3& p) const { return origin + rotation * p; }
    Vector3 Direction(const Vector3& d) const { return rotation * d; }
};

// A grid of (rows + 1) x (cols + 1) points from `at(i, j)` (position and normal), quads between.
using GridPoint = std::function<void(int i, int j, Vector3& position, Vector3& normal)>;
void AddGrid(Mesh& m, int rows, int cols, const GridPoint& at);

// A box of `size` centred at the frame's origin.
void AddBox(Mesh& m, const Frame& f, const Vector3& size);
// A solid of revolution about the frame's x axis from profile points (x along the axis, radius),
// walked with the outside on the left (from the axis outwards, then along +x: a tyre's profile
// runs inner rim, sidewall, tread, sidewall, outer rim). `radiusAt(segment, point, radius)` may
// change the radius per segment (tread blocks).
void AddLathe(Mesh& m, const Frame& f, const std::vector<Vector2>& profile, int segments,
              const std::function<float(int segment, int point, float radius)>& radiusAt = {});
// A round tube from a to b, capped.
void AddTube(Mesh& m, const Vector3& a, const Vector3& b, float radius, int segments = 10);
// A ring in the frame's xy plane (axis z): major radius R, tube radius r.
void AddTorus(Mesh& m, const Frame& f, float major, float minor, int segments = 28, int sides = 8);
// An ellipsoid of semi-axes `radii` at the frame's origin.
void AddEllipsoid(Mesh& m, const Frame& f, const Vector3& radii, int rings = 8, int segments = 12);
// A flat-faced disc of a superellipse outline (half sizes w, h, exponent n) in the frame's xy
// plane, extruded `depth` towards -z: a lamp lens.
void AddLens(Mesh& m, const Frame& f, float halfWidth, float halfHeight, float exponent, float depth,
             int segments = 20);
// A closed, welded surface through rings of equal size (each running the same way round),
// capped at both ends with a fan from the ring's centre: every edge is shared by two triangles.
void AddClosedLoft(Mesh& m, const std::vector<std::vector<Vector3>>& rings);
// A ring of `count` points of a superellipse of half sizes (hx, hy) round (cx, cy) at z.
std::vector<Vector3> SuperRing(float cx, float cy, float z, float hx, float hy, float exponent, int count);
// Turns any triangle whose face disagrees with its vertices' normals.
void FaceAlongNormals(Mesh& m, std::size_t firstIndex = 0);
// Bounds recomputed, revision bumped: the mesh is ready to share.
void Finish(Mesh& m);

}  // namespace content::kit
