/*
 * Turns collisions into lasting dents, damaged parts and parts torn loose. Start gives the car its
 * own copies of the meshes, files their vertices in grids and gathers the parts. OnCollision then
 * filters contacts and passes each accepted one to SetDamage, which moves vertices in the working
 * copy Verts and spreads damage to nearby parts. FinalizeDamage carries the moved vertices over to
 * the meshes and colliders and applies the gathered damage, so it must follow one or more
 * SetDamage calls. The two are tied together by Moved, MovedList and MovedCount, which SetDamage
 * fills and FinalizeDamage resets.
 */
#include "damage/VehicleDamageController.h"

#include <algorithm>
#include <cmath>

#include "damage/DetachableObject.h"
#include "foundation/ActionExtentions.h"
#include "foundation/MathExtentions.h"
#include "foundation/TransformExtensions.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/math/Noise.h"
#include "host/math/Quaternion.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/Collision.h"
#include "host/reflect/StateHash.h"
#include "host/wheels/Simd.h"

namespace Zorvan {

namespace {

template <class T>
bool Listed(const std::vector<host::Ref<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(), [item](const host::Ref<T>& r) { return r.Get() == item; });
}

// Keeps the direction and cuts the length: (0, 6, 8) with a max of 5 becomes (0, 3, 4). The test
// for a length above zero keeps a zero vector from being divided by zero when max is negative.
host::Vector3 ClampLength(const host::Vector3& v, float max) {
    const float length = v.Magnitude();
    return length > max && length > 0 ? v * (max / length) : v;
}

using host::simd::F4;

// A vertex as a vector lane per coordinate (the fourth zero), read from registers rather than
// through memory, where a vector read of narrower writes would wait for them.
F4 Lanes(const host::Vector3& v) {
    return F4{v.x, v.y, v.z, 0};
}

void Store(host::Vector3& v, F4 lanes) {
    v = {lanes[0], lanes[1], lanes[2]};
}

// Cross, each lane the bits of its component.
F4 Cross(F4 u, F4 v) {
    // The shuffles pair y, z, x of one vector with z, x, y of the other, so lane 0 is u.y * v.z -
    // u.z * v.y. The fourth lane is multiplied with itself on both sides and cancels out.
    return __builtin_shufflevector(u, u, 1, 2, 0, 3) * __builtin_shufflevector(v, v, 2, 0, 1, 3) -
           __builtin_shufflevector(u, u, 2, 0, 1, 3) * __builtin_shufflevector(v, v, 1, 2, 0, 3);
}

}  // namespace

// The local centre is measured once in Start, so this point follows the car but does not shift as
// the body is dented.
host::Vector3 VehicleDamageController::CenterPoint() const {
    return TR().TransformPoint(LocalCenterPoint);
}

// Empty references in the list are passed over, so a cleared slot excludes nothing.
bool VehicleDamageController::Skipped(const host::Node& node) const {
    for (const host::Ref<host::Node>& root : IgnoreFindInChildsMeshesAndColliders)
        if (root && TransformExtensions::CheckParent(node, root.Get())) return true;
    return false;
}

// Needs a mesh that is not null; the collider may be null. Verts is a working copy that SetDamage
// moves, while the mesh keeps its old points until FinalizeDamage, which is how the two can be
// compared there.
void VehicleDamageController::AddMesh(host::Node& node, std::shared_ptr<host::Mesh> mesh,
                                      host::MeshCollider* collider) {
    DamageMeshData& entry = DamageableMeshes.emplace_back();
    entry.Transform = node;
    entry.MeshCollider = collider;
    entry.Mesh = std::move(mesh);
    entry.Verts = entry.Mesh->vertices;
    const std::size_t n = entry.Verts.size();
    // The lists take every vertex or triangle and a few more: the branchless fill writes one past the
    // last entry it keeps, and lanes of four fill up their last group.
    entry.Moved.assign(n, 0);
    entry.MovedList.assign(n + 4, 0);
    // The triangles around each vertex, so a dent redoes only its own normals.
    const std::vector<int>& tris = entry.Mesh->triangles;
    // Counts are stored one place up so that the running sum turns them into start offsets.
    // Triangles (0,1,2) and (0,2,3) on four vertices give counts 2, 1, 2, 1 and starts 0, 2, 3, 5,
    // 6; vertex 2 then owns entries 3 and 4 of Triangles.
    entry.TriangleStart.assign(n + 1, 0);
    auto valid = [n](int i) { return i >= 0 && static_cast<std::size_t>(i) < n; };
    const std::size_t triangleCount = tris.size() / 3;
    // A triangle with an index outside the mesh is left out of the lists, as counting it would
    // write outside TriangleStart.
    auto whole = [&](std::size_t t) {
        return valid(tris[3 * t]) && valid(tris[3 * t + 1]) && valid(tris[3 * t + 2]);
    };
    for (std::size_t t = 0; t < triangleCount; ++t)
        if (whole(t))
            for (int k = 0; k < 3; ++k)
                ++entry.TriangleStart[static_cast<std::size_t>(tris[3 * t + k]) + 1];
    for (std::size_t v = 0; v < n; ++v)
        entry.TriangleStart[v + 1] += entry.TriangleStart[v];
    entry.Triangles.assign(static_cast<std::size_t>(entry.TriangleStart[n]), 0);
    // A moving copy of the starts, so the starts themselves stay intact. Triangles are placed in
    // rising order, and UpdateNormals depends on that order to get repeatable sums.
    std::vector<int> fill(entry.TriangleStart.begin(), entry.TriangleStart.end() - 1);
    for (std::size_t t = 0; t < triangleCount; ++t)
        if (whole(t))
            for (int k = 0; k < 3; ++k)
                entry.Triangles[static_cast<std::size_t>(fill[static_cast<std::size_t>(tris[3 * t + k])]++)] =
                    static_cast<int>(t);
    entry.TriangleTouched.assign(triangleCount, 0);
    entry.Redo.assign(triangleCount + 4, 0);
    // The scratch lists are shared by the meshes, so they grow to fit the largest one and are not
    // shrunk for a smaller one.
    if (near_.size() < n + 4) {
        near_.resize(n + 4);
        nearDistance_.resize(n + 4);
    }

    // The grid: cells of about 15 cm, at most 48 a side.
    entry.Origin = entry.Verts;
    host::Vector3 lo = n ? entry.Verts[0] : host::Vector3{}, hi = lo;
    for (const host::Vector3& v : entry.Verts) {
        lo = host::Min(lo, v);
        hi = host::Max(hi, v);
    }
    const host::Vector3 size = hi - lo;
    // One cell size serves the three axes. If the longest side is 4.8 m, 4.8 / 48 = 0.1 is below
    // the floor and 0.15 stays; a side of 9.6 m widens the cells to 0.2.
    entry.CellSize = std::max({0.15f, size.x / 48, size.y / 48, size.z / 48});
    entry.GridMin = lo;
    // The extra cell covers the partial one at the far end: 1 m in cells of 0.15 gives 6 + 1 = 7.
    // A flat mesh still gets one cell along its thin axis.
    auto cells = [&](float extent) { return std::max(1, static_cast<int>(extent / entry.CellSize) + 1); };
    entry.GridX = cells(size.x);
    entry.GridY = cells(size.y);
    entry.GridZ = cells(size.z);
    const std::size_t cellCount = static_cast<std::size_t>(entry.GridX) *
                                  static_cast<std::size_t>(entry.GridY) *
                                  static_cast<std::size_t>(entry.GridZ);
    // Cells are numbered along x first, then y, then z. Neighbours along x are therefore adjacent
    // in CellStart, and SetDamage can read a whole stretch of a row as one span; a change here
    // must be matched there.
    auto cellOf = [&](const host::Vector3& v) {
        auto axis = [&](float c, float min, int count) {
            return std::clamp(static_cast<int>((c - min) / entry.CellSize), 0, count - 1);
        };
        return (static_cast<std::size_t>(axis(v.z, lo.z, entry.GridZ)) *
                    static_cast<std::size_t>(entry.GridY) +
                static_cast<std::size_t>(axis(v.y, lo.y, entry.GridY))) *
                   static_cast<std::size_t>(entry.GridX) +
               static_cast<std::size_t>(axis(v.x, lo.x, entry.GridX));
    };
    // The same count, running sum and fill as for the triangles. The grid is built from the
    // undented points and is not rebuilt after a dent; Drift makes up for the difference.
    entry.CellStart.assign(cellCount + 1, 0);
    for (const host::Vector3& v : entry.Verts)
        ++entry.CellStart[cellOf(v) + 1];
    for (std::size_t c = 0; c < cellCount; ++c)
        entry.CellStart[c + 1] += entry.CellStart[c];
    entry.CellVerts.assign(n, 0);
    std::vector<int> next(entry.CellStart.begin(), entry.CellStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        entry.CellVerts[static_cast<std::size_t>(next[cellOf(entry.Verts[i])]++)] = static_cast<int>(i);
}

// The order matters: rendered meshes come first so that a collider on the same node can share the
// renderer's copy, then the remaining colliders, then the parts, and the centre last because it
// averages the gathered meshes.
void VehicleDamageController::Start() {
    host::Node& root = TR();
    RB = root.GetComponent<host::RigidBody>();

    for (host::MeshRenderer* renderer : root.GetComponentsInChildren<host::MeshRenderer>()) {
        host::Node& node = renderer->GetNode();
        if (Listed(IgnoreDeformMeshes, renderer) || Skipped(node)) continue;
        const std::shared_ptr<host::Mesh> shown = renderer->SharedMesh();
        if (!shown || shown->vertices.empty()) continue;
        // The renderer's own copy, so a dent never shows on another car sharing the model.
        std::shared_ptr<host::Mesh> mesh;
        host::MeshFilter* filter = node.GetComponent<host::MeshFilter>();
        // When the filter does not hold the mesh being shown, the copy is made here and handed to
        // the renderer; without that the dents would go into a mesh that is not drawn.
        if (filter && filter->SharedMesh() == shown) {
            mesh = filter->MeshInstance();
        } else {
            mesh = std::make_shared<host::Mesh>(*shown);
            renderer->SetSharedMesh(mesh);
        }
        host::MeshCollider* collider = node.GetComponent<host::MeshCollider>();
        // An ignored collider is dropped from the entry, so the visible mesh dents while the
        // collider keeps its shape.
        if (collider && Listed(IgnoreDeformColliders, collider)) collider = nullptr;
        // With one mesh between renderer and collider, FinalizeDamage writes a dent once for both.
        if (collider) collider->SetSharedMesh(mesh);
        AddMesh(node, std::move(mesh), collider);
    }
    // Checked before the collider pass, so it reports missing rendered meshes even when colliders
    // are found below.
    if (DamageableMeshes.empty())
        GetLog().Error("DeformMeshes not found (Maybe the 'Read/Write Enabled' checkbox is disabled)");

    for (host::MeshCollider* collider : root.GetComponentsInChildren<host::MeshCollider>()) {
        if (Listed(IgnoreDeformColliders, collider) || Skipped(collider->GetNode())) continue;
        const std::shared_ptr<host::Mesh> shape = collider->SharedMesh();
        if (!shape || shape->vertices.empty()) continue;
        // A collider already paired with a rendered mesh is passed over; a second entry would swap
        // its shared mesh for a separate copy.
        const bool taken =
            std::any_of(DamageableMeshes.begin(), DamageableMeshes.end(),
                        [collider](const DamageMeshData& e) { return e.MeshCollider.Get() == collider; });
        if (taken) continue;
        // The collider takes its copy at once (the same points), so that its first dent already
        // finds the shape built from it and only swaps the points.
        auto copy = std::make_shared<host::Mesh>(*shape);
        collider->SetSharedMesh(copy);
        AddMesh(collider->GetNode(), std::move(copy), collider);
    }

    DetachableObjects.clear();
    for (DetachableObject* part : root.GetComponentsInChildren<DetachableObject>())
        DetachableObjects.emplace_back(part);
    MoveObjects.clear();
    for (MoveableDO* part : root.GetComponentsInChildren<MoveableDO>(true))
        MoveObjects.emplace_back(part);
    DamageableObjects.clear();
    for (DamageableObject* part : root.GetComponentsInChildren<DamageableObject>()) {
        part->LocalCenterPoint();  // taken now, from the undented mesh
        DamageableObjects.emplace_back(host::Ref<DamageableObject>(part));
    }
    for (const host::Ref<MoveableDO>& part : MoveObjects)
        part->LocalCenterPoint();

    // The average is taken over vertices, not over volume, so finely modelled parts pull the
    // centre towards them: a mesh of 300 vertices counts three times as much as one of 100.
    host::Vector3 sum;
    std::size_t count = 0;
    for (const DamageMeshData& entry : DamageableMeshes) {
        const host::Vector3 offset = entry.Transform->LocalPosition();
        for (const host::Vector3& v : entry.Verts)
            sum += v + offset;
        count += entry.Verts.size();
    }
    // With no geometry at all the root's origin stands in, so the centre-dependent steps stay finite.
    LocalCenterPoint = count > 0 ? sum / static_cast<float>(count) : host::Vector3{};
    // Set last, because OnCollision ignores contacts until the meshes, parts and centre are in
    // place.
    started_ = true;
}

void VehicleDamageController::OnCollisionEnter(const host::Collision& collision) {
    OnCollision(collision, false);
}

void VehicleDamageController::OnCollisionStay(const host::Collision& collision) {
    OnCollision(collision, true);
}

// Enter and stay differ in what counts as the force. A first touch uses the relative velocity; a
// lasting one uses the larger of speed and scaled impulse, so a car being crushed slowly can still
// be dented.
void VehicleDamageController::OnCollision(const host::Collision& collision, bool fromStayCollistion) {
    if (!started_) return;
    const float now = GetHost().GetTime().Now();
    // One timer covers the whole car, whatever it touches. LastHitTime changes only at the end of
    // an accepted hit, so contacts too weak to count do not hold off a stronger one.
    if (now - LastHitTime < MinTimeBetweenCollisions) return;

    // A negative MaxContactPoints is taken as zero before the cast, which would otherwise turn it
    // into a huge count.
    const std::size_t n =
        std::min(collision.ContactCount(), static_cast<std::size_t>(std::max(MaxContactPoints, 0)));
    // The impulse is brought to a scale comparable with speed: 12000 becomes 12, unless
    // MaxImpulseMagnitude is lower.
    const float impulse =
        host::Mathf::Clamp(collision.impulse.Magnitude() * 0.001f, 0.0f, MaxImpulseMagnitude);
    const float speed = collision.relativeVelocity.Magnitude();

    // Light bodies do less. With an own mass of 1500, a body of 15 gives a ratio of 0.01 and a
    // factor of 0.1, while one of 300 has a ratio of 0.2 and counts in full. Static and kinematic
    // obstacles also count in full, as does anything when the own mass is unknown or zero.
    float massFactor = 1;
    const host::RigidBody* other = collision.rigidBody.Get();
    if (other && !other->IsKinematic) {
        const float ownMass = RB ? RB->Mass : 0.0f;
        const float r = ownMass > 0 ? host::Mathf::Clamp01(other->Mass / ownMass) : 1.0f;
        massFactor = r > 0.1f ? 1.0f : std::sqrt(r);
    }

    // With a DamageFactor of 0.5 the speed has to exceed 2 before anything happens. Impulse can
    // pass this gate only for a lasting contact.
    if (std::max(speed, fromStayCollistion ? impulse : 0.0f) * DamageFactor <= 1) return;

    host::Vector3 F, N;
    // An impulse belongs to the collision as a whole, so force and normal are set once here; a
    // velocity is paired with the normal of each contact inside the loop.
    if (fromStayCollistion && impulse > speed) {
        F = ClampLength(collision.impulse * 0.001f, MaxImpulseMagnitude);
        N = collision.impulse.Normalized();
    }
    const host::Vector3 center = CenterPoint();
    for (std::size_t i = 0; i < n; ++i) {
        const host::ContactPoint& contact = collision.GetContact(i);
        host::Vector3 force, normal;
        if (!fromStayCollistion) {
            force = collision.relativeVelocity;
            normal = contact.normal;
        } else {
            if (speed > impulse) {
                N = contact.normal;
                F = collision.relativeVelocity;
            }
            // A force pointing away from the centre would pull the body outwards, so it is turned
            // round. At a contact 2 m ahead of the centre, (0, 0, 5) gives a dot of 10 and becomes
            // (0, 0, -5). The normal turns with it, which keeps their dot product, used in
            // SetDamage, unchanged.
            if (host::Dot(F, contact.point - center) > 0) {
                force = -F;
                normal = -N;
            } else {
                force = F;
                normal = N;
            }
        }
        SetDamage({contact.point, force, normal, massFactor});
        if (EnableLogAndGizmo) {
            // The records form a ring: with three slots the index runs 0, 1, 2 and then 0 again,
            // overwriting the oldest.
            CurrentGizmoIndex =
                CurrentGizmoIndex + 1 >= static_cast<int>(GizmosData.size()) ? 0 : CurrentGizmoIndex + 1;
            GizmosData[static_cast<std::size_t>(CurrentGizmoIndex)] = {contact.point, contact.normal, force};
        }
    }
    if (EnableLogAndGizmo) {
        if (speed > impulse || !fromStayCollistion)
            GetLog().Info("relativeVelocity {0}", speed);
        else
            GetLog().Info("impuls {0}", impulse);
    }
    // Run once after the contacts rather than per contact, because normals, bounds and collider
    // shapes need bringing up to date only for the final positions.
    FinalizeDamage();
    LastHitTime = now;
}

// Moves vertices and parts for one contact. The meshes are not changed until FinalizeDamage, so a
// caller other than OnCollision must call that too.
void VehicleDamageController::SetDamage(const DamageData& data) {
    const host::Vector3 CF = ClampLength(data.DamageForce, MaxCollisionMagnitude);
    const host::Vector3 d = CF.Normalized();
    const host::Vector3 c = CenterPoint();
    // The first factor measures how squarely the force meets the surface, the second, from 0 to 2,
    // how well it aims at the centre. A square hit straight at the centre gives 1 * 2 * 0.3 = 0.6;
    // the same aim at 60 degrees to the normal gives 0.3.
    const float k = host::Mathf::Clamp01(host::Dot(data.SurfaceNormal, d)) *
                    (host::Dot(d, (c - data.DamagePoint).Normalized()) + 1) * 0.3f;
    // Written as a negated test so that a value that is not a number also ends the call.
    if (!(k > 0.02f)) return;

    const float damage = CF.Magnitude() * DamageFactor * data.MassFactor;
    // The radius grows in step with the damage: with MaxDeformRadiusInMaxMag 0.6,
    // MaxCollisionMagnitude 20 and a damage of 10, it is 0.3.
    const float radius = MaxDeformRadiusInMaxMag * damage / MaxCollisionMagnitude;
    const float R2 = radius * radius;
    // The mass factor is absent here, so a light body makes a smaller dent but not a shallower one
    // at its middle. A force of 10 with k 0.6 and both multipliers 1 pushes by 0.06 where the
    // weight is 1.
    const float depth = DamageFactor * k * 0.01f;
    // The curve is read at the squared ratio of distance to radius, which spares a square root: a
    // point halfway out is read at 0.25, not 0.5.
    auto w = [this, R2](float s) { return DamageDistanceCurve.Evaluate(s / R2); };
    const float noiseScale = static_cast<float>(NoiseSize);
    using host::simd::Max;
    using host::simd::Splat;

    for (DamageMeshData& entry : DamageableMeshes) {
        const host::Node* node = entry.Transform.Get();
        if (!node || !entry.Mesh) continue;
        const host::Vector3 p = node->InverseTransformPoint(data.DamagePoint);
        const host::Bounds box(p, host::Vector3{radius, radius, radius});
        if (!box.Intersects(entry.Mesh->bounds)) continue;
        // The force is only turned into the node's axes, so its length, which sets the depth, is
        // untouched by the node's scale.
        const host::Vector3 f = host::Inverse(node->Rotation()) * CF;
        const host::Vector3 push = f * (depth * DeformMultiplier);
        // Only the cells a vertex within the radius can sit in, given how far vertices have moved.
        const float reach = radius + entry.Drift;
        auto range = [&](float at, float min, int count, int& a, int& b) {
            a = std::clamp(static_cast<int>(std::floor((at - reach - min) / entry.CellSize)), 0, count - 1);
            b = std::clamp(static_cast<int>(std::floor((at + reach - min) / entry.CellSize)), 0, count - 1);
        };
        int x0, x1, y0, y1, z0, z1;
        range(p.x, entry.GridMin.x, entry.GridX, x0, x1);
        range(p.y, entry.GridMin.y, entry.GridY, y0, y1);
        range(p.z, entry.GridMin.z, entry.GridZ, z0, z1);
        if (near_.size() < entry.Verts.size() + 4) {  // an entry added from outside
            near_.resize(entry.Verts.size() + 4);
            nearDistance_.resize(entry.Verts.size() + 4);
        }
        // First the vertices within the radius, then their moves: apart, neither loop branches on
        // which vertices the dent takes.
        const host::Vector3* verts = entry.Verts.data();
        const int* cellVerts = entry.CellVerts.data();
        int* near = near_.data();
        float* nearDistance = nearDistance_.data();
        int count = 0;
        // A row of cells along x is cut to the stretch the sphere of reach crosses (a little wider,
        // for rounding), and skipped when the sphere misses it.
        const float reach2 = (reach * 1.001f + 1e-4f) * (reach * 1.001f + 1e-4f);
        // Distance along one axis from the point to a cell, zero inside it: for a cell from 0.30
        // to 0.45, a point at 0.50 gives 0.05.
        auto gap = [&](float at, float min, int cell) {
            const float lo = min + static_cast<float>(cell) * entry.CellSize;
            return std::max({0.0f, lo - at, at - (lo + entry.CellSize)});
        };
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y) {
                const float dz = gap(p.z, entry.GridMin.z, z), dy = gap(p.y, entry.GridMin.y, y);
                // What the sphere has left along x once y and z are paid for: a reach of 0.5 and a
                // gap of 0.3 in y leave a half-width of 0.4, widening aside.
                const float across = reach2 - (dy * dy + dz * dz);
                if (!(across >= 0)) continue;
                const float half = std::sqrt(across);
                const float from = std::floor((p.x - half - entry.GridMin.x) / entry.CellSize);
                const float to = std::floor((p.x + half - entry.GridMin.x) / entry.CellSize);
                // The low end is held at -1 and the high end at GridX while still floats, to keep
                // far values from overflowing the cast to int. A stretch that lies wholly outside
                // the grid ends up with xa above xb and is skipped.
                const int xa = std::max(x0, static_cast<int>(std::max(from, -1.0f)));
                const int xb = std::min(x1, static_cast<int>(std::min(to, static_cast<float>(entry.GridX))));
                if (xa > xb) continue;
                const std::size_t row = (static_cast<std::size_t>(z) * static_cast<std::size_t>(entry.GridY) +
                                         static_cast<std::size_t>(y)) *
                                        static_cast<std::size_t>(entry.GridX);
                const int end = entry.CellStart[row + static_cast<std::size_t>(xb) + 1];
                for (int a = entry.CellStart[row + static_cast<std::size_t>(xa)]; a < end; ++a) {
                    const int i = cellVerts[a];
                    const float s = (verts[i] - p).SqrMagnitude();
                    // Each candidate is written, but the count advances only for one inside the
                    // radius, so the next overwrites a rejected one. A zero radius accepts none,
                    // and the division by R2 further down is then not reached.
                    near[count] = i;
                    nearDistance[count] = s;
                    count += s < R2;
                }
            }
        if (count == 0) continue;
        // The moves four vertices at a time, each lane the bits of one vertex alone. The last group
        // is filled up with the last vertex again, which moves it to the same place twice.
        for (int l = 0; l < 3; ++l) {
            near[count + l] = near[count - 1];
            nearDistance[count + l] = nearDistance[count - 1];
        }
        host::Vector3* moving = entry.Verts.data();
        const host::Vector3* origin = entry.Origin.data();
        std::uint8_t* moved = entry.Moved.data();
        int* movedList = entry.MovedList.data();
        int movedCount = entry.MovedCount;
        const F4 pushX = Splat<F4>(push.x), pushY = Splat<F4>(push.y), pushZ = Splat<F4>(push.z);
        // Starts from the earlier drift, so Drift can only grow. Shrinking it could hide vertices
        // that earlier hits carried far from their cells.
        F4 drift2 = Splat<F4>(entry.Drift * entry.Drift);
        for (int j = 0; j < count; j += 4) {
            // Lanes filled from registers: written lane by lane into memory, a vector read of them
            // would wait for the stores.
            const host::Vector3& v0 = moving[near[j]];
            const host::Vector3& v1 = moving[near[j + 1]];
            const host::Vector3& v2 = moving[near[j + 2]];
            const host::Vector3& v3 = moving[near[j + 3]];
            const host::Vector3& o0 = origin[near[j]];
            const host::Vector3& o1 = origin[near[j + 1]];
            const host::Vector3& o2 = origin[near[j + 2]];
            const host::Vector3& o3 = origin[near[j + 3]];
            // The four positions are loaded before any is written back, so a vertex repeated in
            // the last group starts from the same place each time and is not pushed twice.
            F4 x{v0.x, v1.x, v2.x, v3.x}, y{v0.y, v1.y, v2.y, v3.y}, z{v0.z, v1.z, v2.z, v3.z};
            const F4 ox{o0.x, o1.x, o2.x, o3.x}, oy{o0.y, o1.y, o2.y, o3.y}, oz{o0.z, o1.z, o2.z, o3.z};
            const F4 t =
                F4{nearDistance[j], nearDistance[j + 1], nearDistance[j + 2], nearDistance[j + 3]} / R2;
            F4 weight;
            DamageDistanceCurve.Evaluate4(reinterpret_cast<const float*>(&t),
                                          reinterpret_cast<float*>(&weight));
            // The noise is taken at the vertex's current x and y and scales its push: a noise of
            // 0.5 leaves the weight as it is, and 0.2 cuts it to 0.7 of that. Vertices differing
            // only in z get the same noise.
            if (UseNoise) {
                const F4 nx = noiseScale * x, ny = noiseScale * y;
                F4 noise;
                host::PerlinNoise4(reinterpret_cast<const float*>(&nx), reinterpret_cast<const float*>(&ny),
                                   reinterpret_cast<float*>(&noise));
                weight = weight * (noise + 0.5f);
            }
            x += pushX * weight;
            y += pushY * weight;
            z += pushZ * weight;
            // Measured from the undented position, not from the last hit, because that is what the
            // grid cells are based on.
            const F4 dx = x - ox, dy = y - oy, dz = z - oz;
            drift2 = Max(drift2, dx * dx + dy * dy + dz * dz);
            for (int l = 0; l < 4; ++l) {
                const int i = near[j + l];
                moving[i] = {x[l], y[l], z[l]};
                // A vertex is kept in the list only the first time it moves since the last
                // FinalizeDamage. Several contacts can thus add to one list, and its length stays
                // within the vertex count.
                movedList[movedCount] = i;
                movedCount += moved[i] == 0;
                moved[i] = 1;
            }
        }
        entry.MovedCount = movedCount;
        entry.Damaged = true;
        entry.Drift = std::sqrt(std::max({drift2[0], drift2[1], drift2[2], drift2[3]}));
    }

    // These parts are judged by the distance of their centre from the hit, in world space. The
    // result is gathered here and applied in FinalizeDamage: a damage of 10 with weight 0.5 and k
    // 0.6 offers 3.
    for (DamageableObjectData& acc : DamageableObjects) {
        const DamageableObject* part = acc.DamageableObject.Get();
        if (!part || part->IsPendingDestroy() || part->IsDead()) continue;
        const float s =
            (part->GetNode().TransformPoint(part->LocalCenterPoint()) - data.DamagePoint).SqrMagnitude();
        if (s < R2) acc.TrySetMaxDamage(damage * w(s) * k);
    }

    // Unlike the mesh points, these parts move at once. The push follows the vertex formula
    // without noise, weighted at the part's centre, so a part shifts roughly along with the metal
    // around it.
    for (const host::Ref<MoveableDO>& ref : MoveObjects) {
        MoveableDO* part = ref.Get();
        if (!part || part->IsPendingDestroy() || part->IsDead()) continue;
        const host::Node& node = part->GetNode();
        const float s = (node.TransformPoint(part->LocalCenterPoint()) - data.DamagePoint).SqrMagnitude();
        if (!(s < R2)) continue;
        const host::Vector3 f = host::Inverse(node.Rotation()) * CF;
        part->MoveObject(f * (depth * w(s) * DeformMultiplier));
    }

    for (const host::Ref<DetachableObject>& ref : DetachableObjects) {
        DetachableObject* part = ref.Get();
        if (!part || part->IsPendingDestroy()) continue;
        const host::Vector3 p = part->GetNode().InverseTransformPoint(data.DamagePoint);
        // The check points are compared in the part's own space. Each one inside the radius makes
        // its own call, so a hit near three of them calls SetDamageForce three times.
        for (const host::Vector3& q : part->DamageCheckPoints) {
            const float s = (q - p).SqrMagnitude();
            if (s < R2) part->SetDamageForce(damage * k * w(s));
        }
    }

    // Listeners get the data as passed in, with the force before clamping. They run before
    // FinalizeDamage, so the meshes do not show this dent yet, and a hit rejected by k does not
    // reach them.
    ActionExtentions::SafeInvoke(OnDamageAction, data);
}

// Expects the new points to be in mesh.vertices already. Returns how many leading entries of
// MovedList have their moved flag set, which the caller needs to clear them.
int VehicleDamageController::UpdateNormals(DamageMeshData& entry) {
    host::Mesh& mesh = *entry.Mesh;
    // Without one normal per vertex there is nothing to redo, and only the vertices moved by
    // SetDamage are flagged.
    if (mesh.normals.size() != mesh.vertices.size()) return entry.MovedCount;
    const int* tris = mesh.triangles.data();
    const host::Vector3* verts = mesh.vertices.data();
    const int* start = entry.TriangleStart.data();
    const int* around = entry.Triangles.data();
    if (entry.Faces.empty()) {
        // First dent: every triangle's face, kept from now on and redone where a corner moves.
        // (Triangles with a corner out of range are in no vertex's list and keep a zero face.)
        entry.Faces.assign(entry.TriangleTouched.size(), F4{});
        const auto n = static_cast<unsigned>(mesh.vertices.size());
        // Cast to unsigned, a negative index becomes a very large number, so one comparison
        // rejects both ends of the range.
        for (std::size_t t = 0; t < entry.Faces.size(); ++t)
            if (static_cast<unsigned>(tris[3 * t]) < n && static_cast<unsigned>(tris[3 * t + 1]) < n &&
                static_cast<unsigned>(tris[3 * t + 2]) < n) {
                const F4 a = Lanes(verts[tris[3 * t]]);
                entry.Faces[t] = Cross(Lanes(verts[tris[3 * t + 1]]) - a, Lanes(verts[tris[3 * t + 2]]) - a);
            }
    }
    F4* faces = entry.Faces.data();
    // The triangles with a moved corner, each once (a byte flag per triangle, cleared through the
    // list afterwards: a small footprint beside the vertex data).
    std::uint8_t* triangleListed = entry.TriangleTouched.data();
    int* redo = entry.Redo.data();
    int redoCount = 0;
    const int* movedList = entry.MovedList.data();
    for (int c = 0; c < entry.MovedCount; ++c) {
        const int m = movedList[c];
        for (int a = start[m]; a < start[m + 1]; ++a) {
            const int t = around[a];
            // Written first and kept only if the triangle was not flagged, so a triangle with
            // three moved corners is still redone once.
            redo[redoCount] = t;
            redoCount += triangleListed[t] == 0;
            triangleListed[t] = 1;
        }
    }
    // Their faces; their corners that did not move (few: the rim of the dent, so the branch is
    // rarely taken) join the moved ones in the list of normals to redo, marked in the moved flags.
    std::uint8_t* moved = entry.Moved.data();
    int* listed = entry.MovedList.data();
    int listedCount = entry.MovedCount;
    for (int r = 0; r < redoCount; ++r) {
        const int* corner = tris + 3 * redo[r];
        // The cross product is left unnormalized, so large triangles weigh more in the sums: legs
        // of 0.2 and 0.1 at a right angle give a length of 0.02, twice the area.
        const F4 a = Lanes(verts[corner[0]]);
        faces[redo[r]] = Cross(Lanes(verts[corner[1]]) - a, Lanes(verts[corner[2]]) - a);
        for (int k = 0; k < 3; ++k)
            if (!moved[corner[k]]) {
                moved[corner[k]] = 1;
                listed[listedCount++] = corner[k];
            }
    }
    // Summed from zero in triangle order, as a whole recalculation sums them, so the normals come
    // out the same to the bit however many dents went before: four vertices side by side, the
    // last group filled up with the last vertex again.
    if (listedCount > 0)
        for (int l = 0; l < 3; ++l)
            listed[listedCount + l] = listed[listedCount - 1];
    host::Vector3* normals = mesh.normals.data();
    // A rim vertex also touches triangles that were not redone. Their stored faces are summed as
    // they stand, which is why Faces must stay current for the whole mesh.
    for (int c = 0; c < listedCount; c += 4) {
        const int u[4] = {listed[c], listed[c + 1], listed[c + 2], listed[c + 3]};
        F4 sum[4] = {};
        for (int l = 0; l < 4; ++l)
            for (int a = start[u[l]]; a < start[u[l] + 1]; ++a)
                sum[l] += faces[around[a]];
        // Normalized, its length four at a time.
        const F4 xy01 = __builtin_shufflevector(sum[0], sum[1], 0, 4, 1, 5);
        const F4 xy23 = __builtin_shufflevector(sum[2], sum[3], 0, 4, 1, 5);
        const F4 z01 = __builtin_shufflevector(sum[0], sum[1], 2, 6, 3, 7);
        const F4 z23 = __builtin_shufflevector(sum[2], sum[3], 2, 6, 3, 7);
        // Turns four vectors into one register per coordinate: xy01 holds x0, x1, y0, y1 and xy23
        // holds x2, x3, y2, y3, so picks 0, 1, 4, 5 collect the four x values.
        const F4 x = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
        const F4 y = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
        const F4 z = __builtin_shufflevector(z01, z23, 0, 1, 4, 5);
        const F4 length = host::simd::Sqrt(x * x + y * y + z * z);
        // Where the faces have collapsed or cancel each other out, the length is 1e-5 or less and
        // the normal is set to zero instead of dividing by almost nothing.
        for (int l = 0; l < 4; ++l)
            if (start[u[l]] != start[u[l] + 1])  // a loose vertex keeps its own
                Store(normals[u[l]], length[l] > 1e-5f ? sum[l] / length[l] : F4{});
    }
    // A flag left set would make the next call leave that triangle out. Going through the list
    // keeps the cost in line with the size of the dent.
    for (int r = 0; r < redoCount; ++r)
        triangleListed[redo[r]] = 0;
    return listedCount;
}

// Entries without a new dent are skipped, so calling this again with nothing moved leaves the
// meshes alone.
void VehicleDamageController::FinalizeDamage() {
    for (DamageMeshData& entry : DamageableMeshes) {
        if (!entry.Damaged) continue;
        int listed = entry.MovedCount;  // the moved flags set, first of MovedList
        // If the mesh no longer has as many vertices as the working copy, the indices do not match
        // and nothing is copied, but the flags below are still reset.
        if (entry.Mesh && entry.Mesh->vertices.size() == entry.Verts.size()) {
            // Only moved vertices differ from the mesh. The box grows by where they went, and is
            // scanned again only when one of them was on its edge (it may have shrunk).
            host::Mesh& mesh = *entry.Mesh;
            const host::Vector3 oldLo = mesh.bounds.Min(), oldHi = mesh.bounds.Max();
            host::Vector3 lo = oldLo, hi = oldHi;
            bool rescan = false;
            for (int c = 0; c < entry.MovedCount; ++c) {
                const auto i = static_cast<std::size_t>(entry.MovedList[static_cast<std::size_t>(c)]);
                const host::Vector3& was = mesh.vertices[i];
                // Tested against the old position, before it is overwritten. If the box ends at
                // 2.0 and the vertex there is pushed in to 1.9, growing the box alone would leave
                // it at 2.0.
                rescan = rescan || was.x <= oldLo.x || was.y <= oldLo.y || was.z <= oldLo.z ||
                         was.x >= oldHi.x || was.y >= oldHi.y || was.z >= oldHi.z;
                mesh.vertices[i] = entry.Verts[i];
                lo = host::Min(lo, entry.Verts[i]);
                hi = host::Max(hi, entry.Verts[i]);
            }
            if (rescan && !mesh.vertices.empty()) {
                lo = hi = mesh.vertices.front();
                for (const host::Vector3& v : mesh.vertices) {
                    lo = host::Min(lo, v);
                    hi = host::Max(hi, v);
                }
            }
            // Must come after the whole copy, since a face needs the new positions of its three
            // corners.
            if (CalculateNormals)
                listed = UpdateNormals(entry);
            else
                entry.Faces.clear();  // they no longer follow: taken again when normals are back
            // Vertices, normals and box are complete before the mesh is marked as changed, so
            // whoever reacts to the mark finds them in agreement.
            mesh.bounds = host::Bounds::FromMinMax(lo, hi);
            mesh.MarkChanged();  // renderers and colliders take the new shape
        }
        // Hands the mesh over again only if the collider has come to hold a different one.
        if (host::MeshCollider* collider = entry.MeshCollider.Get())
            if (collider->SharedMesh() != entry.Mesh) collider->SetSharedMesh(entry.Mesh);
        // Covers the rim vertices that UpdateNormals flagged as well. A flag left behind would
        // keep that vertex out of the next MovedList, and its next move would not reach the mesh.
        for (int c = 0; c < listed; ++c)
            entry.Moved[static_cast<std::size_t>(entry.MovedList[static_cast<std::size_t>(c)])] = 0;
        entry.MovedCount = 0;
        entry.Damaged = false;
    }
    // Done for the listed parts even when no mesh was dented, because a hit can reach a part
    // without reaching a vertex.
    for (DamageableObjectData& acc : DamageableObjects)
        acc.ApplyDamage();
}

// Copies tuning values only; meshes, part lists, ignore lists and the time of the last hit stay
// with this car. A new tuning field has to be added here by hand. Copied values take effect from
// the next hit, and existing dents remain.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
    DamageFactor = other.DamageFactor;
    MaxCollisionMagnitude = other.MaxCollisionMagnitude;
    MaxImpulseMagnitude = other.MaxImpulseMagnitude;
    MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
    DeformMultiplier = other.DeformMultiplier;
    MaxContactPoints = other.MaxContactPoints;
    MinTimeBetweenCollisions = other.MinTimeBetweenCollisions;
    DamageDistanceCurve = other.DamageDistanceCurve;
    UseNoise = other.UseNoise;
    NoiseSize = other.NoiseSize;
    CalculateNormals = other.CalculateNormals;
}

// Feeds the working points rather than the mesh, so a dent counts even before FinalizeDamage. The
// result depends on the order of the entries, so two cars match only if their meshes were gathered
// in the same order.
void VehicleDamageController::HashState(host::StateHasher& hasher) const {
    hasher.Add(LastHitTime);
    for (const DamageMeshData& entry : DamageableMeshes)
        for (const host::Vector3& v : entry.Verts) {
            hasher.Add(v.x);
            hasher.Add(v.y);
            hasher.Add(v.z);
        }
}

}  // namespace Zorvan
