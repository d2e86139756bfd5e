// Collider shapes: what they are built from and how.

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <LinearMath/btConvexHullComputer.h>
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletInternals.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/SphereCollider.h"
#include "host/physics/TerrainCollider.h"

namespace engine::bullet {

namespace {

// Lower limit for scaled half extents, radii and terrain side lengths. A box of size 0 gets a half
// extent of 0.001.
constexpr float kMinSize = 1e-3f;  // m: thinner shapes make the solver jitter
// The shrink asked for when a full hull is built. The shrink actually achieved, not this value,
// becomes the shape's margin.
constexpr float kHullMargin = 0.02f;
constexpr float kDentedMargin = 0.005f;
constexpr float kPi = 3.14159265358979f;

// Drops the signs and floors each axis, so (-2, 1, 0) becomes (2, 1, 0.0001). ReadParams stores
// the result, so the builders below work with scales that are positive on all axes.
host::Vector3 AbsScale(const host::Vector3& s) {
    return {std::max(std::fabs(s.x), 1e-4f), std::max(std::fabs(s.y), 1e-4f),
            std::max(std::fabs(s.z), 1e-4f)};
}

// Volume of a closed hull from its faces (fans from each face's first vertex).
float HullVolume(const btConvexHullComputer& hull) {
    // Summed in double because the signed terms largely cancel when the hull lies far from the
    // origin.
    double volume = 0;
    for (int f = 0; f < hull.faces.size(); ++f) {
        // A face is stored as the index of one of its edges; the others are reached by walking
        // around it.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        // The walk ends at the edge that leads back to the fan's vertex. For a quad 0-1-2-3 it
        // starts on edge 1-2 and gives the triangles (0,1,2) and (0,2,3), then stops on edge 3-0.
        while (e->getTargetVertex() != first->getSourceVertex()) {
            const btVector3& b = hull.vertices[e->getSourceVertex()];
            const btVector3& c = hull.vertices[e->getTargetVertex()];
            // Six times the signed volume of the tetrahedron between this triangle and the origin.
            // With the faces all wound the same way, the parts outside the hull cancel out.
            volume += static_cast<double>(a.dot(b.cross(c)));
            e = e->getNextEdgeOfFace();
        }
    }
    // The sign depends only on the winding direction, so it is dropped. A unit cube sums to 6 in
    // magnitude and gives 1.
    return static_cast<float>(std::fabs(volume) / 6.0);
}

}  // namespace

// Takes a snapshot of the inputs a shape is built from. PollCollider compares it with the one kept
// in `built` to decide whether to rebuild, so a new input that affects a shape has to be read here
// too. The params hold a bare mesh pointer; the optional `mesh` output hands the caller the shared
// ownership that keeps it alive.
ShapeParams Impl::ReadParams(const host::Collider& c, std::shared_ptr<host::Mesh>* mesh) const {
    ShapeParams p;
    p.type = c.ShapeType();
    p.scale = AbsScale(c.GetNode().LossyScale());
    switch (p.type) {
        case host::ColliderShape::Box: {
            const auto& box = static_cast<const host::BoxCollider&>(c);
            p.center = box.Center;
            p.size = box.Size;
            break;
        }
        case host::ColliderShape::Sphere: {
            const auto& sphere = static_cast<const host::SphereCollider&>(c);
            p.center = sphere.Center;
            p.radius = sphere.Radius;
            break;
        }
        case host::ColliderShape::Capsule: {
            const auto& capsule = static_cast<const host::CapsuleCollider&>(c);
            p.center = capsule.Center;
            p.radius = capsule.Radius;
            p.height = capsule.Height;
            // Later code indexes the scale with this value, so it has to stay within 0 to 2.
            p.direction = std::clamp(capsule.Direction, 0, 2);
            break;
        }
        case host::ColliderShape::Mesh: {
            const auto& mc = static_cast<const host::MeshCollider&>(c);
            std::shared_ptr<host::Mesh> m = mc.SharedMesh();
            p.mesh = m.get();
            // The pointer stays the same when a mesh is edited in place; the revision is what
            // makes such an edit show up as a difference.
            p.revision = m ? m->Revision() : 0;
            p.convex = mc.Convex;
            if (mesh) *mesh = std::move(m);
            break;
        }
        case host::ColliderShape::Terrain: {
            const auto& terrain = static_cast<const host::TerrainCollider&>(c);
            p.size = terrain.Size;
            p.resolution = terrain.Resolution;
            p.revision = terrain.Revision();
            break;
        }
        case host::ColliderShape::Plane:
        case host::ColliderShape::None:
            break;
    }
    return p;
}

// Builds a new shape with its volume, offset and inertia for 1 kg, without touching c.data; the
// caller retires the old shape. Returns null when there is nothing to collide with, and callers
// keep the collider placed without a shape. `asConvex` matters only to meshes: it is set for
// colliders that become part of a rigid body and forces a hull even if the mesh isn't marked
// convex.
std::unique_ptr<ShapeData> Impl::BuildShape(ColliderRec& c, const ShapeParams& p, bool asConvex) {
    auto data = std::make_unique<ShapeData>();
    const host::Vector3 s = p.scale;
    const host::Node& node = c.component->GetNode();
    // One flag covers all the messages, so a collider that is polled and rebuilt again and again
    // doesn't fill the log.
    auto warn = [&](std::string_view what) {
        if (!c.warnedShape) host.GetLog().Warning("[{0}] {1}", node.Name(), what);
        c.warnedShape = true;
    };
    switch (p.type) {
        case host::ColliderShape::Box: {
            const btVector3 half(std::max(std::fabs(p.size.x * s.x) * 0.5f, kMinSize),
                                 std::max(std::fabs(p.size.y * s.y) * 0.5f, kMinSize),
                                 std::max(std::fabs(p.size.z * s.z) * 0.5f, kMinSize));
            auto box = std::make_unique<btBoxShape>(half);
            // The margin sits inside the box; keep it small against the smallest half size.
            box->setMargin(std::min(0.04f, 0.2f * half[half.minAxis()]));
            data->volume = 8 * half.x() * half.y() * half.z();
            // The offset is in the collider node's frame, already scaled but not rotated; whoever
            // places the shape applies the rotation.
            data->offset = ToBt(host::Scale(p.center, s));
            data->shape = std::move(box);
            break;
        }
        case host::ColliderShape::Sphere: {
            // A sphere can't be stretched, so the largest axis scale wins: radius 0.5 at scale (1,
            // 3, 2) gives 1.5.
            const float r = std::max(std::fabs(p.radius) * std::max({s.x, s.y, s.z}), kMinSize);
            data->shape = std::make_unique<btSphereShape>(r);
            data->volume = 4.0f / 3.0f * kPi * r * r * r;
            data->offset = ToBt(host::Scale(p.center, s));
            break;
        }
        case host::ColliderShape::Capsule: {
            const int axis = p.direction;
            // The radius follows the larger of the two scales across the capsule's axis; the scale
            // along the axis affects only the height.
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float r = std::max(std::fabs(p.radius) * across, kMinSize);
            const float h = std::fabs(p.height) * s[axis];
            // Height counts the round caps, while Bullet wants the distance between the cap
            // centres. Height 2 with radius 0.5 leaves 1; a height below the diameter leaves 0,
            // which is a sphere.
            const float cylinder = std::max(h - 2 * r, 0.0f);
            if (axis == 0)
                data->shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 2)
                data->shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else
                data->shape = std::make_unique<btCapsuleShape>(r, cylinder);
            data->volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
            data->offset = ToBt(host::Scale(p.center, s));
            break;
        }
        case host::ColliderShape::Mesh: {
            const host::Mesh* mesh = p.mesh;
            if (!mesh || mesh->vertices.empty() || mesh->triangles.size() < 3) {
                warn("MeshCollider has no mesh with triangles");
                return nullptr;
            }
            // The scale is baked into the vertices, packed as three floats each. In the triangle
            // case Bullet reads this very array, so it lives in ShapeData next to the shape.
            data->vertices.reserve(mesh->vertices.size() * 3);
            for (const host::Vector3& v : mesh->vertices) {
                data->vertices.push_back(v.x * s.x);
                data->vertices.push_back(v.y * s.y);
                data->vertices.push_back(v.z * s.z);
            }
            const int count = static_cast<int>(mesh->vertices.size());
            if (asConvex || p.convex) {
                btConvexHullComputer hull;
                // Shrunk by the margin Bullet adds back around it, so the hull keeps the mesh's size.
                const btScalar shrink = hull.compute(
                    data->vertices.data(), 3 * static_cast<int>(sizeof(float)), count, kHullMargin, 0.25f);
                // Fewer than four hull points can't enclose a volume, and the mass calculation
                // needs one.
                if (hull.vertices.size() < 4) {
                    warn("MeshCollider's mesh is flat; it has no convex hull");
                    return nullptr;
                }
                // The shape copies the points, so the local hull may go out of scope afterwards.
                auto shape = std::make_unique<btConvexHullShape>(&hull.vertices[0].x(), hull.vertices.size(),
                                                                 sizeof(btVector3));
                // The achieved shrink is capped at a quarter of the hull's inner radius. A hull
                // with inner radius 0.04 shrinks by 0.01 instead of 0.02, and the margin follows
                // so that the outer size still matches.
                shape->setMargin(std::max(shrink, btScalar(0.001f)));
                shape->initializePolyhedralFeatures();
                // Measured on the shrunken hull, without the margin around it.
                data->volume = HullVolume(hull);
                data->shape = std::move(shape);
                // Told once per body rather than once per collider, and only if the hull was
                // forced by the body instead of chosen on the mesh.
                if (!p.convex && c.owner && c.owner->component && !c.owner->component->IsKinematic &&
                    !c.owner->warnedConcave) {
                    host.GetLog().Warning("[{0}] a moving body's MeshCollider is used as its convex hull",
                                          node.Name());
                    c.owner->warnedConcave = true;
                }
            } else {
                data->indices.reserve(mesh->triangles.size());
                // One or two leftover indices at the end don't form a triangle and are ignored.
                for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
                    const int a = mesh->triangles[t], b = mesh->triangles[t + 1], d = mesh->triangles[t + 2];
                    // Bullet doesn't check indices, so a bad one would make it read outside the
                    // vertex array. Once a triangle is skipped, the stored indices differ from the
                    // mesh's, so RefitMesh declines and later edits rebuild the shape.
                    if (a < 0 || b < 0 || d < 0 || a >= count || b >= count || d >= count) continue;
                    data->indices.insert(data->indices.end(), {a, b, d});
                }
                if (data->indices.empty()) {
                    warn("MeshCollider's triangles name no existing vertices");
                    return nullptr;
                }
                // This holds pointers into data->indices and data->vertices, not copies. Neither
                // vector may reallocate while the shape lives.
                data->meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(data->indices.size() / 3), data->indices.data(),
                    3 * static_cast<int>(sizeof(int)), count, data->vertices.data(),
                    3 * static_cast<int>(sizeof(float)));
                auto shape = std::make_unique<btBvhTriangleMeshShape>(data->meshInterface.get(), true, true);
                // Records how neighbouring triangles meet, so contacts on edges inside a surface
                // can be corrected. The shape keeps a pointer to the map, so both live in the same
                // ShapeData.
                data->edgeInfo = std::make_unique<btTriangleInfoMap>();
                btGenerateInternalEdgeInfo(shape.get(), data->edgeInfo.get());
                data->shape = std::move(shape);
                data->concave = true;
            }
            break;
        }
        case host::ColliderShape::Terrain: {
            // The heights are read from the component itself; the params carry only size,
            // resolution and revision. A change of heights therefore has to show in the revision
            // to cause a rebuild.
            const auto& terrain = static_cast<const host::TerrainCollider&>(*c.component);
            const int n = p.resolution;
            if (n < 2 || terrain.Heights.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
                warn("TerrainCollider needs Resolution >= 2 and Resolution² heights");
                return nullptr;
            }
            const float sx = std::max(std::fabs(p.size.x * s.x), kMinSize);
            // Unlike the side lengths, the vertical factor keeps its sign and may be zero; the
            // range below is taken from the scaled heights.
            const float sy = p.size.y * s.y;
            const float sz = std::max(std::fabs(p.size.z * s.z), kMinSize);
            // Bullet keeps a pointer to these samples, so they are stored with the shape.
            data->heights.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
            float lo = 0, hi = 0;
            for (std::size_t i = 0; i < data->heights.size(); ++i) {
                const float h = terrain.Heights[i] * sy;
                data->heights[i] = h;
                // The first sample replaces the zero start values. Heights from 5 to 8 must give
                // the range 5 to 8, not 0 to 8, because the centring offset is worked out from it.
                lo = i == 0 ? h : std::min(lo, h);
                hi = i == 0 ? h : std::max(hi, h);
            }
            if (hi - lo < 1e-3f) hi = lo + 1e-3f;  // a flat field still needs a height range
            auto shape =
                std::make_unique<btHeightfieldTerrainShape>(n, n, data->heights.data(), lo, hi, 1, false);
            // n samples span n - 1 cells: 100 m with 5 samples makes cells of 25 m. The vertical
            // scale is 1 because the samples are already scaled.
            shape->setLocalScaling(
                btVector3(sx / static_cast<float>(n - 1), 1, sz / static_cast<float>(n - 1)));
            shape->buildAccelerator();
            data->edgeInfo = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(shape.get(), data->edgeInfo.get());
            // Bullet centres the field on its box; ours starts at the node's origin.
            data->offset = btVector3(sx * 0.5f, (lo + hi) * 0.5f, sz * 0.5f);
            data->shape = std::move(shape);
            data->concave = true;
            break;
        }
        case host::ColliderShape::Plane: {
            data->shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
            data->concave = true;
            break;
        }
        case host::ColliderShape::None:
            return nullptr;
    }
    // Only the branches for solid shapes set a volume. The result is for 1 kg, so RebuildCompound
    // can multiply it by each part's share of the mass.
    if (data->volume > 0) data->shape->calculateLocalInertia(1, data->unitInertia);
    // Leads from a shape back to its collider record. The record must therefore keep its address
    // for as long as the shape is in use.
    data->shape->setUserPointer(&c);
    data->shape->setUserIndex(kShapeTag);
    return data;
}

// A hull and its face structure take milliseconds to work out, too long for every dent. The dented
// mesh's points serve as the hull directly (their support mapping is the hull's), without the face
// structure, so contacts come from the general convex test; the margin stays thin, so the surface
// moves out by no more than that.
std::unique_ptr<ShapeData> Impl::BuildDentedHull(ColliderRec& c, const ShapeParams& p) {
    const host::Mesh* mesh = p.mesh;
    // The old data is required because the mass properties are taken over from it. Null tells
    // PollCollider to keep the shape it has.
    if (!mesh || mesh->vertices.size() < 4 || !c.data) return nullptr;
    auto data = std::make_unique<ShapeData>();
    const host::Vector3 s = p.scale;
    auto shape = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounding box, which would otherwise be worked out again for each
    // point; it is done once after the loop.
    for (const host::Vector3& v : mesh->vertices)
        shape->addPoint(btVector3(v.x * s.x, v.y * s.y, v.z * s.z), false);
    shape->recalcLocalAabb();
    shape->setMargin(kDentedMargin);
    // Mass distribution stays that of the shape before the dent, so the body needs no new centre
    // of mass or inertia.
    data->volume = c.data->volume;
    data->unitInertia = c.data->unitInertia;
    data->shape = std::move(shape);
    data->shape->setUserPointer(&c);
    data->shape->setUserIndex(kShapeTag);
    return data;
}

// Moves the vertices of an existing triangle mesh in place, which is much cheaper than building a
// new tree. It works only while the vertex count and the triangles are unchanged. On false nothing
// has been modified and the caller has to rebuild. c.data must not be null.
bool Impl::RefitMesh(ColliderRec& c, const ShapeParams& p) {
    ShapeData& data = *c.data;
    const host::Mesh* mesh = p.mesh;
    if (!mesh || !data.concave || !data.meshInterface || mesh->vertices.size() * 3 != data.vertices.size() ||
        mesh->triangles != data.indices)
        return false;
    const host::Vector3 s = p.scale;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
        hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        const btVector3 v(mesh->vertices[i].x * s.x, mesh->vertices[i].y * s.y, mesh->vertices[i].z * s.z);
        // Writes into the array Bullet already points to; the equal count checked above means it
        // doesn't have to be resized.
        data.vertices[3 * i] = v.x();
        data.vertices[3 * i + 1] = v.y();
        data.vertices[3 * i + 2] = v.z();
        lo.setMin(v);
        hi.setMax(v);
    }
    // The tree keeps its layout and only its boxes are recomputed. The new bounds are needed
    // because the compressed boxes are stored relative to them.
    static_cast<btBvhTriangleMeshShape&>(*data.shape).refitTree(lo, hi);
    return true;
}

}  // namespace engine::bullet
