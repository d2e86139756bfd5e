// Ray and sphere casts: layer masks, triggers skipped, one body optionally ignored.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>

#include "engine/physics/BulletInternals.h"

namespace engine::bullet {

namespace {

// Answers single rays, ray batches, all-hit rays and sphere sweeps against the Bullet world.
// Segment turns a request into two endpoints, and a callback then filters through RayFilter twice:
// whole objects in needsCollision, the part that was hit in addSingleResult. Ray queries intersect
// planes themselves, and for closest hits Finish picks the nearer of plane and shape. RaycastBatch
// swaps the world walk for candidates and mesh triangles gathered once, yet ends in the same
// ClosestRay and Finish. The buffers it and RaycastAll fill belong to Impl and are reused, so such
// queries must not overlap.
constexpr float kMaxRayLength = 1e4f;  // m: longer rays lose precision in the hit fraction

struct RayFilter {
    int mask;
    const BodyRec* ignore;

    bool Accepts(const btCollisionObject* o) const {
        const ObjectInfo* info = InfoOf(o);
        if (!info || info->kind == ObjectKind::Trigger) return false;
        // A body passes if at least one child is on a wanted layer; Part checks the child itself.
        // Children on layers 0 and 3 give the bits 9, so mask 8 passes here and a hit on the layer
        // 0 child is dropped later.
        if (info->kind == ObjectKind::Body)
            return info->body != ignore && info->body->component &&
                   (info->body->childLayers & static_cast<std::uint32_t>(mask));
        return info->collider->component && (info->layers & static_cast<std::uint32_t>(mask));
    }

    // The collider that was hit; null to pass through it.
    ColliderRec* Part(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* shape) const {
        const ObjectInfo* info = InfoOf(o);
        ColliderRec* c = info->collider;
        if (info->kind == ObjectKind::Body) {
            const auto& children = info->body->children;
            // A compound reports its child as part -1 with the child index in the triangle field.
            // Any other report comes from a body that uses its only child's shape directly, so it
            // falls back to child 0.
            int index = shape && shape->m_shapePart == -1 ? shape->m_triangleIndex : -1;
            if (index < 0 || static_cast<std::size_t>(index) >= children.size()) index = 0;
            c = children.empty() ? nullptr : children[static_cast<std::size_t>(index)];
            // The layer is tested again per child, because the object test only knew the union of
            // all children's layers.
            if (!c || c->childIndex < 0 || !((static_cast<std::uint32_t>(mask) >> c->layer) & 1u))
                return nullptr;
        }
        return c && c->component ? c : nullptr;
    }
};

// Bullet winds a plane's triangles facing down, so backface filtering would hide it from above:
// planes are intersected here instead, one-sided like every other surface.
bool IsPlane(const btCollisionObject* o) {
    const ObjectInfo* info = InfoOf(o);
    return info && info->collider && info->collider->type == host::ColliderShape::Plane;
}

// Hits only when the segment starts above the plane and ends on or below it. Heights of 3 at the
// start and -1 at the end give 3 / (3 + 1) = 0.75. The fraction is written only on a hit, the
// normal in either case.
bool PlaneHit(const btCollisionObject* o, const btVector3& from, const btVector3& to, btScalar& fraction,
              btVector3& normal) {
    const btTransform& t = o->getWorldTransform();
    normal = t.getBasis().getColumn(1);
    const btScalar a = normal.dot(from - t.getOrigin()), b = normal.dot(to - t.getOrigin());
    // The two conditions also keep a - b above zero, so the division is defined. A ray that starts
    // exactly on the plane misses.
    if (!(a > 0 && b <= 0)) return false;
    fraction = a / (a - b);
    return true;
}

// Gives -1 unless a concave static shape was hit. For a body the same field can hold a child
// index, which must not leak out as a triangle.
int TriangleOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* shape) {
    const ObjectInfo* info = InfoOf(o);
    if (!shape || info->kind == ObjectKind::Body || !info->collider->data || !info->collider->data->concave)
        return -1;
    return shape->m_triangleIndex;
}

// Keeps the nearest shape hit in Bullet's base fields and the nearest plane in a record of its
// own; Finish has to merge the two before the result is read.
struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, RayFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest |
                  btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    // Besides filtering, this records a plane's hit and then returns false, so Bullet never tests
    // the plane's own triangles.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accepts(o)) return false;
        if (!IsPlane(o)) return true;
        btScalar fraction;
        btVector3 normal;
        if (PlaneHit(o, m_rayFromWorld, m_rayToWorld, fraction, normal) && fraction < plane.fraction)
            plane = {fraction, normal, InfoOf(o)->collider, -1};
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRec* c = filter.Part(r.m_collisionObject, r.m_localShapeInfo);
        // Returning the current fraction leaves the ray at its length, so it passes through the
        // rejected part and can still hit what lies behind.
        if (!c) return m_closestHitFraction;
        // Storing without comparing is enough: the base call shortens the ray to this hit, so
        // later reports are no farther away.
        collider = c;
        triangle = TriangleOf(r.m_collisionObject, r.m_localShapeInfo);
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    RayFilter filter;
    ColliderRec* collider = nullptr;
    int triangle = -1;
    // Mutable because needsCollision is const. The starting fraction of 2 lies past the ray's end
    // at 1, so the first plane hit always replaces it.
    struct {
        btScalar fraction = 2;
        btVector3 normal;
        ColliderRec* collider = nullptr;
        int triangle = -1;
    } mutable plane;
};

// Collects each accepted hit, planes included, in the order the walk meets them; RaycastAll sorts
// them afterwards.
struct AllRays final : btCollisionWorld::RayResultCallback {
    AllRays(const btVector3& from, const btVector3& to, RayFilter f, std::vector<RayHitRecord>& out)
        : from_(from), to_(to), filter(f), hits(out) {
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest |
                  btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!filter.Accepts(o)) return false;
        if (!IsPlane(o)) return true;
        btScalar fraction;
        btVector3 normal;
        if (PlaneHit(o, from_, to_, fraction, normal))
            hits.push_back({fraction, normal, InfoOf(o)->collider, -1});
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRec* c = filter.Part(r.m_collisionObject, r.m_localShapeInfo);
        if (!c) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;  // marks hasHit()
        // Records hold world-space normals, so a local one is turned by the object's rotation.
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_hitFraction, n, c, TriangleOf(r.m_collisionObject, r.m_localShapeInfo)});
        // The closest fraction is never lowered here, which keeps the ray at full length and lets
        // farther hits come through.
        return m_closestHitFraction;
    }
    btVector3 from_, to_;
    RayFilter filter;
    std::vector<RayHitRecord>& hits;
};

// Unlike the ray callbacks it has no special case for planes: they go through Bullet's convex
// sweep like other shapes.
struct ClosestSweep final : btCollisionWorld::ClosestConvexResultCallback {
    ClosestSweep(const btVector3& from, const btVector3& to, RayFilter f)
        : ClosestConvexResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderRec* c = filter.Part(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!c) return m_closestHitFraction;
        collider = c;
        triangle = TriangleOf(r.m_hitCollisionObject, r.m_localShapeInfo);
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    RayFilter filter;
    ColliderRec* collider = nullptr;
    int triangle = -1;
};

// Null for triggers, for colliders without an owner and for bodies whose component has left.
host::RigidBody* BodyOf(const ColliderRec& c) {
    return c.owner && !c.trigger && c.owner->component ? c.owner->component : nullptr;
}

const BodyRec* Ignored(const host::RigidBody* rb) {
    return rb ? static_cast<const BodyRec*>(rb->Physics()) : nullptr;
}

// Unit direction and clamped length; false for a degenerate ray.
bool Segment(const host::Vector3& origin, const host::Vector3& direction, float maxDistance, btVector3& from,
             btVector3& to, btVector3& dir, float& length) {
    dir = ToBt(direction);
    const btScalar len = dir.length();
    // The negated comparisons also turn away NaN lengths and distances, not just zero or negative
    // ones.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    dir /= len;
    // An infinite distance is accepted and cut to the maximum. Callers scale fractions by this
    // length, not by the distance that was asked for.
    length = std::min(maxDistance, kMaxRayLength);
    from = ToBt(origin);
    to = from + dir * length;
    return true;
}

// The nearest of the callback's shape hit and the plane it passed, as a hit record.
bool Finish(ClosestRay& cb, const btVector3& from, const btVector3& to, float length, host::RaycastHit& hit) {
    const bool shapeHit = cb.hasHit() && cb.collider;
    // The plane wins only if it is strictly nearer; a tie goes to the shape. Its values are copied
    // into the callback so that one block below fills the hit for both cases.
    if (cb.plane.collider && (!shapeHit || cb.plane.fraction < cb.m_closestHitFraction)) {
        cb.collider = cb.plane.collider;
        cb.triangle = -1;
        cb.m_closestHitFraction = cb.plane.fraction;
        cb.m_hitNormalWorld = cb.plane.normal;
        cb.m_hitPointWorld = from.lerp(to, cb.plane.fraction);
    } else if (!shapeHit) {
        return false;
    }
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    // A fraction of 0.25 on a 40 m ray gives 10 m.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider->component;
    hit.rigidBody = BodyOf(*cb.collider);
    hit.triangleIndex = cb.triangle;
    return true;
}

// ---- Ray batches ----

constexpr btScalar kBatchMargin = 0.01f;  // m around the batch's box: the walk's own rounding
constexpr btScalar kBatchSpan = 64;       // m: batches wider than this are cast ray by ray
constexpr btScalar kCachePad = 0.5f;      // m around a body's batch that its triangle cache covers
constexpr std::size_t kCaches = 4;        // meshes a body remembers triangles of

// One ray of a batch: its segment and the box around it.
struct BatchRay {
    btVector3 from, to, lo, hi;
    float length;
};

// Both corners start at the ray's origin and grow to its end, then by the margin: a ray from y = 1
// to y = 0 spans -0.01 to 1.01. The margin also gives an axis-aligned ray a box with some
// thickness.
BatchRay Prepare(const btVector3& from, const btVector3& to, float length) {
    const btVector3 margin(kBatchMargin, kBatchMargin, kBatchMargin);
    BatchRay r{from, to, from, from, length};
    r.lo.setMin(to);
    r.hi.setMax(to);
    r.lo -= margin;
    r.hi += margin;
    return r;
}

// The broadphase leaves under the batch that the filter lets through, in the walk's order.
struct Gather final : btDbvt::ICollide {
    // The filter is held by reference and must outlive the walk.
    Gather(const RayFilter& f, std::vector<BatchCandidate>& out) : filter(f), candidates(out) {}
    using btDbvt::ICollide::Process;
    void Process(const btDbvtNode* leaf) override {
        auto* object =
            static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject);
        if (!filter.Accepts(object)) return;
        // The triangle fields stay empty here; RaycastBatch fills them for triangle meshes, and a
        // null list later means Bullet's own shape test.
        candidates.push_back(
            {object, leaf->volume.Mins(), leaf->volume.Maxs(), IsPlane(object), nullptr, 0, 0});
    }
    const RayFilter& filter;
    std::vector<BatchCandidate>& candidates;
};

// A mesh's triangles under the batch, as its BVH hands them to ray tests.
struct GatherTriangles final : btTriangleCallback {
    explicit GatherTriangles(std::vector<BatchTriangle>& out) : triangles(out) {}
    // Copies the vertices, since the array belongs to the mesh walk and is only good during the
    // call.
    void processTriangle(btVector3* v, int part, int index) override {
        BatchTriangle t{{v[0], v[1], v[2]}, v[0], v[0], part, index};
        t.lo.setMin(v[1]);
        t.lo.setMin(v[2]);
        t.hi.setMax(v[1]);
        t.hi.setMax(v[2]);
        // The triangle test accepts points up to 1e-4 of its size outside its edges: widen more.
        const btVector3 size = t.hi - t.lo;
        // A triangle 4 m across its longest side is widened by 0.01 + 0.004 = 0.014 m, which keeps
        // the box test looser than the triangle test.
        const btScalar slack = kBatchMargin + btScalar(1e-3) * size[size.maxAxis()];
        t.lo -= btVector3(slack, slack, slack);
        t.hi += btVector3(slack, slack, slack);
        triangles.push_back(t);
    }
    std::vector<BatchTriangle>& triangles;
};

// Bullet's bridge from triangle hits to a world ray callback, for triangles we hand it ourselves.
struct MeshRay final : btTriangleRaycastCallback {
    MeshRay(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result,
            const btCollisionObject* object, const btMatrix3x3& basis)
        : btTriangleRaycastCallback(from, to, result.m_flags),
          result_(result),
          object_(object),
          basis_(basis) {
        // Starts from the best hit so far, so triangles of this mesh that lie behind an earlier
        // object's hit are rejected at once.
        m_hitFraction = result.m_closestHitFraction;
    }
    // Passes the normal on already turned to world space. The returned fraction becomes the new
    // cut-off for the mesh's remaining triangles, and a rejected hit returns it unchanged.
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int index) override {
        btCollisionWorld::LocalShapeInfo shape;
        shape.m_shapePart = part;
        shape.m_triangleIndex = index;
        btCollisionWorld::LocalRayResult r(object_, &shape, basis_ * normal, fraction);
        return result_.addSingleResult(r, true);
    }
    btCollisionWorld::RayResultCallback& result_;
    const btCollisionObject* object_;
    btMatrix3x3 basis_;
};

// Boxes that merely touch count as overlapping, so a border case is tested and not lost.
bool Overlaps(const btVector3& aLo, const btVector3& aHi, const btVector3& bLo, const btVector3& bHi) {
    return aLo.x() <= bHi.x() && bLo.x() <= aHi.x() && aLo.y() <= bHi.y() && bLo.y() <= aHi.y() &&
           aLo.z() <= bHi.z() && bLo.z() <= aHi.z();
}

bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
    return outerLo.x() <= lo.x() && outerLo.y() <= lo.y() && outerLo.z() <= lo.z() && hi.x() <= outerHi.x() &&
           hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
}

// The body's cache for the mesh, reset when it no longer covers the box (or is a new one).
// The body's cache for `mesh`, refreshed to cover lo..hi; none when every cache already serves
// another mesh of this batch (the caller then gathers the triangles for this batch alone).
TriangleCache* CacheFor(BodyRec& body, const ColliderRec& mesh, const btCollisionObject& object,
                        const btVector3& lo, const btVector3& hi, std::uint64_t batch, bool& fresh) {
    // Earlier candidates of the batch point into these caches: the list must never move.
    body.rayTriangles.reserve(kCaches);
    // Picks the cache already holding this mesh, else a new slot while there are fewer than four,
    // else the one unused for longest.
    TriangleCache* cache = nullptr;
    for (TriangleCache& c : body.rayTriangles)
        if (c.mesh == mesh.info.serial) cache = &c;
    if (!cache && body.rayTriangles.size() < kCaches) cache = &body.rayTriangles.emplace_back();
    if (!cache) {
        cache = &*std::min_element(
            body.rayTriangles.begin(), body.rayTriangles.end(),
            [](const TriangleCache& a, const TriangleCache& b) { return a.used < b.used; });
        // If even the oldest cache was used by this batch, all of them were. Overwriting one would
        // change the triangles an earlier candidate points at.
        if (cache->used == batch) return nullptr;
    }
    // Old triangles are good only for the same mesh, built from the same parameters, with the same
    // shape object and a box still inside the covered one.
    fresh = !(cache->mesh == mesh.info.serial && cache->built == mesh.built &&
              cache->shape == object.getCollisionShape() && Inside(lo, hi, cache->lo, cache->hi));
    // The list is only emptied here; when fresh is set, the caller must fill it for the padded
    // box. A batch spanning 2 to 3 on an axis is covered from 1.5 to 3.5, so small moves
    // afterwards need no new gathering.
    if (fresh) {
        const btVector3 pad(kCachePad, kCachePad, kCachePad);
        cache->mesh = mesh.info.serial;
        cache->built = mesh.built;
        cache->shape = object.getCollisionShape();
        cache->lo = lo - pad;
        cache->hi = hi + pad;
        cache->triangles.clear();
    }
    cache->used = batch;
    return cache;
}

}  // namespace

// Returns false and leaves hit untouched on a miss or a degenerate ray.
bool Impl::Raycast(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                   int layerMask, host::RaycastHit& hit, const host::RigidBody* ignore) {
    btVector3 from, to, dir;
    float length;
    if (!Segment(origin, direction, maxDistance, from, to, dir, length)) return false;
    PrepareQuery();
    ClosestRay cb(from, to, {layerMask, Ignored(ignore)});
    world.rayTest(from, to, cb);
    return Finish(cb, from, to, length, hit);
}

// The world's ray test split in two: the broadphase leaves and the mesh triangles under the whole
// batch are gathered once, then each ray meets what Bullet's own walk would have handed it (and
// the few more its box touches), in the same order and through the same callbacks, so every
// answer equals Raycast's.
int Impl::RaycastBatch(std::span<host::RaycastQuery> queries, int layerMask, const host::RigidBody* ignore) {
    constexpr std::size_t kMaxBatch = 16;
    BatchRay rays[kMaxBatch];
    std::size_t index[kMaxBatch];
    std::size_t count = 0;
    // The box starts inside out, so the first point sets both corners.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        host::RaycastQuery& q = queries[i];
        // Cleared first because degenerate rays are skipped and take no slot. That is also why
        // index maps a slot back to its query: if query 0 is skipped, slot 0 belongs to query 1.
        q.found = false;
        btVector3 from, to, dir;
        float length;
        if (!Segment(q.origin, q.direction, q.maxDistance, from, to, dir, length)) continue;
        // Only usable rays count towards the 16. The fallback starts over with the whole span, so
        // nothing done so far has to be undone.
        if (count == kMaxBatch) return RaycastBatchOneByOne(queries, layerMask, ignore);
        rays[count] = Prepare(from, to, length);
        index[count++] = i;
        lo.setMin(from);
        lo.setMin(to);
        hi.setMax(from);
        hi.setMax(to);
    }
    if (count == 0) return 0;
    const btVector3 span = hi - lo;
    // A very wide box would gather far more objects and triangles than its rays can meet.
    if (span[span.maxAxis()] > kBatchSpan) return RaycastBatchOneByOne(queries, layerMask, ignore);
    PrepareQuery();

    const RayFilter filter{layerMask, Ignored(ignore)};
    batchCandidates.clear();
    batchTriangles.clear();
    const btVector3 margin(kBatchMargin, kBatchMargin, kBatchMargin);
    const btDbvtVolume box = btDbvtVolume::FromMM(lo - margin, hi + margin);
    Gather gather(filter, batchCandidates);
    for (btDbvt& set : broadphase.m_sets)  // the order of btDbvtBroadphase::rayTest
        set.collideTVNoStackAlloc(set.m_root, box, batchStack, gather);
    // Meshes: the triangles under the whole batch, from the body's cache where it still covers it.
    BodyRec* owner = ignore ? static_cast<BodyRec*>(ignore->Physics()) : nullptr;
    // Gives the batch a number no cache carries yet, so CacheFor can tell caches used in this
    // batch from older ones.
    ++batchSerial;
    for (BatchCandidate& c : batchCandidates) {
        // Other shapes keep a null triangle list and go through Bullet's own test per ray.
        if (c.plane || c.object->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
            continue;
        const btTransform toLocal = c.object->getWorldTransform().inverse();
        btVector3 localLo = toLocal * rays[0].from, localHi = localLo;
        for (std::size_t r = 0; r < count; ++r)
            for (const btVector3& p : {rays[r].from, rays[r].to}) {
                // The box is built from the ray ends moved into the mesh's frame, which fits
                // tighter than turning the world box would.
                localLo.setMin(toLocal * p);
                localHi.setMax(toLocal * p);
            }
        localLo -= margin;
        localHi += margin;
        const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(c.object->getCollisionShape());
        const ColliderRec* collider = InfoOf(c.object)->collider;
        bool fresh = false;
        TriangleCache* cache =
            owner && collider ? CacheFor(*owner, *collider, *c.object, localLo, localHi, batchSerial, fresh)
                              : nullptr;
        if (cache) {
            if (fresh) {
                GatherTriangles triangles(cache->triangles);
                // Gathers for the cache's padded box, not the batch's own; otherwise later batches
                // would trust a box whose border was never filled.
                mesh->processAllTriangles(&triangles, cache->lo, cache->hi);
            }
            c.triangles = &cache->triangles;
            c.firstTriangle = 0;
            c.triangleCount = static_cast<int>(cache->triangles.size());
            continue;
        }
        c.triangles = &batchTriangles;
        // Several meshes share this buffer, so each keeps a start and a count. Pointers to its
        // elements would dangle when a later mesh makes it grow.
        c.firstTriangle = static_cast<int>(batchTriangles.size());
        GatherTriangles triangles(batchTriangles);
        mesh->processAllTriangles(&triangles, localLo, localHi);
        c.triangleCount = static_cast<int>(batchTriangles.size()) - c.firstTriangle;
    }

    int hits = 0;
    for (std::size_t r = 0; r < count; ++r) {
        const BatchRay& ray = rays[r];
        ClosestRay cb(ray.from, ray.to, filter);
        const btTransform fromT(btMatrix3x3::getIdentity(), ray.from),
            toT(btMatrix3x3::getIdentity(), ray.to);
        for (const BatchCandidate& c : batchCandidates) {
            // Nothing can be nearer than a hit at the ray's start.
            if (cb.m_closestHitFraction == btScalar(0)) break;
            // Every object the broadphase's own ray walk would hand over, and a few that miss.
            if (!Overlaps(c.lo, c.hi, ray.lo, ray.hi)) continue;
            if (c.plane) {
                // Called for its side effect; the returned false is of no use here.
                cb.needsCollision(c.object->getBroadphaseHandle());  // records the plane's hit
                continue;
            }
            const btTransform& t = c.object->getWorldTransform();
            if (!c.triangles) {
                btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(), t, cb);
                continue;
            }
            // Moves the ray into the mesh's frame once instead of moving each triangle out to the
            // world. Fractions along the segment are the same in both frames.
            const btTransform toLocal = t.inverse();
            const btVector3 from = toLocal * ray.from, to = toLocal * ray.to;
            btVector3 rayLo = from, rayHi = from;
            rayLo.setMin(to);
            rayHi.setMax(to);
            MeshRay mesh(from, to, cb, c.object, t.getBasis());
            for (int k = c.firstTriangle; k < c.firstTriangle + c.triangleCount; ++k) {
                const BatchTriangle& tri = (*c.triangles)[static_cast<std::size_t>(k)];
                // The list covers the whole batch, or a wider cached box, so most of the work for
                // a single ray is skipped here.
                if (!Overlaps(tri.lo, tri.hi, rayLo, rayHi)) continue;
                // The callback takes a mutable pointer, so it gets a copy and the shared triangles
                // stay as gathered.
                btVector3 vertices[3] = {tri.vertices[0], tri.vertices[1], tri.vertices[2]};
                mesh.processTriangle(vertices, tri.part, tri.index);
            }
        }
        host::RaycastQuery& q = queries[index[r]];
        // Also catches a ray that met only a plane, since Finish merges the recorded plane hit. On
        // a miss q.hit keeps its old content, so callers must look at found first.
        q.found = Finish(cb, ray.from, ray.to, ray.length, q.hit);
        hits += q.found ? 1 : 0;
    }
    return hits;
}

// Fallback for batches that are too large or too wide. Each query gets its own full cast, and
// found is set for every one, degenerate rays included.
int Impl::RaycastBatchOneByOne(std::span<host::RaycastQuery> queries, int layerMask,
                               const host::RigidBody* ignore) {
    int hits = 0;
    for (host::RaycastQuery& q : queries) {
        q.found = Raycast(q.origin, q.direction, q.maxDistance, layerMask, q.hit, ignore);
        hits += q.found ? 1 : 0;
    }
    return hits;
}

// Replaces the content of hits and returns its new size. One collider can appear more than once,
// as each reported triangle of a mesh makes its own entry.
int Impl::RaycastAll(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                     int layerMask, std::vector<host::RaycastHit>& hits, const host::RigidBody* ignore) {
    hits.clear();
    btVector3 from, to, dir;
    float length;
    if (!Segment(origin, direction, maxDistance, from, to, dir, length)) return 0;
    PrepareQuery();
    std::vector<RayHitRecord>& records = rayHits;
    records.clear();
    AllRays cb(from, to, {layerMask, Ignored(ignore)}, records);
    world.rayTest(from, to, cb);
    // Nearest first. Equal fractions are ordered by creation serial, so the result does not hang
    // on the order of the broadphase walk.
    std::sort(records.begin(), records.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->info.serial < b.collider->info.serial;
    });
    for (const RayHitRecord& r : records) {
        host::RaycastHit h;
        h.point = FromBt(from.lerp(to, r.fraction));
        // Normals may arrive unnormalized from the shape tests, so they are brought to unit length
        // here.
        h.normal = FromBt(r.normal.normalized());
        h.distance = r.fraction * length;
        h.collider = r.collider->component;
        h.rigidBody = BodyOf(*r.collider);
        h.triangleIndex = r.triangle;
        hits.push_back(h);
    }
    return static_cast<int>(hits.size());
}

// Sweeps a sphere in a straight line and reports the first contact. A radius of zero, below zero
// or NaN finds nothing.
bool Impl::SphereCast(const host::Vector3& origin, float radius, const host::Vector3& direction,
                      float maxDistance, int layerMask, host::RaycastHit& hit,
                      const host::RigidBody* ignore) {
    btVector3 from, to, dir;
    float length;
    if (!Segment(origin, direction, maxDistance, from, to, dir, length) || !(radius > 0)) return false;
    PrepareQuery();
    btSphereShape sphere(radius);
    ClosestSweep cb(from, to, {layerMask, Ignored(ignore)});
    world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld.normalized());
    // This is how far the centre travelled, not the distance to the contact point: a sphere of
    // radius 0.5 facing a wall 3 m away reports about 2.5, with the point on the wall.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider->component;
    hit.rigidBody = BodyOf(*cb.collider);
    hit.triangleIndex = cb.triangle;
    return true;
}

}  // namespace engine::bullet
