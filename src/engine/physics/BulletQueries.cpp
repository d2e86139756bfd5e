// Ray and sphere casts: layer masks, triggers skipped, one body optionally ignored.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>

#include "engine/physics/BulletInternals.h"

namespace engine::bullet {

namespace {

constexpr float kMaxRayLength = 1e4f;  // m: longer rays lose precision in the hit fraction

struct RayFilter {
    int mask;
    const BodyRec* ignore;

    bool Accepts(const btCollisionObject* o) const {
        const ObjectInfo* info = InfoOf(o);
        if (!info || info->kind == ObjectKind::Trigger) return false;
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
            int index = shape && shape->m_shapePart == -1 ? shape->m_triangleIndex : -1;
            if (index < 0 || static_cast<std::size_t>(index) >= children.size()) index = 0;
            c = children.empty() ? nullptr : children[static_cast<std::size_t>(index)];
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

bool PlaneHit(const btCollisionObject* o, const btVector3& from, const btVector3& to, btScalar& fraction,
              btVector3& normal) {
    const btTransform& t = o->getWorldTransform();
    normal = t.getBasis().getColumn(1);
    const btScalar a = normal.dot(from - t.getOrigin()), b = normal.dot(to - t.getOrigin());
    if (!(a > 0 && b <= 0)) return false;
    fraction = a / (a - b);
    return true;
}

int TriangleOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* shape) {
    const ObjectInfo* info = InfoOf(o);
    if (!shape || info->kind == ObjectKind::Body || !info->collider->data || !info->collider->data->concave)
        return -1;
    return shape->m_triangleIndex;
}

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    ClosestRay(const btVector3& from, const btVector3& to, RayFilter f)
        : ClosestRayResultCallback(from, to), filter(f) {
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest |
                  btTriangleRaycastCallback::kF_FilterBackfaces;
    }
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
        if (!c) return m_closestHitFraction;
        collider = c;
        triangle = TriangleOf(r.m_collisionObject, r.m_localShapeInfo);
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    RayFilter filter;
    ColliderRec* collider = nullptr;
    int triangle = -1;
    struct {
        btScalar fraction = 2;
        btVector3 normal;
        ColliderRec* collider = nullptr;
        int triangle = -1;
    } mutable plane;
};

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
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_hitFraction, n, c, TriangleOf(r.m_collisionObject, r.m_localShapeInfo)});
        return m_closestHitFraction;
    }
    btVector3 from_, to_;
    RayFilter filter;
    std::vector<RayHitRecord>& hits;
};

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
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    dir /= len;
    length = std::min(maxDistance, kMaxRayLength);
    from = ToBt(origin);
    to = from + dir * length;
    return true;
}

}  // namespace

bool Impl::Raycast(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                   int layerMask, host::RaycastHit& hit, const host::RigidBody* ignore) {
    btVector3 from, to, dir;
    float length;
    if (!Segment(origin, direction, maxDistance, from, to, dir, length)) return false;
    PrepareQuery();
    ClosestRay cb(from, to, {layerMask, Ignored(ignore)});
    world.rayTest(from, to, cb);
    const bool shapeHit = cb.hasHit() && cb.collider;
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
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider->component;
    hit.rigidBody = BodyOf(*cb.collider);
    hit.triangleIndex = cb.triangle;
    return true;
}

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
    std::sort(records.begin(), records.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->info.serial < b.collider->info.serial;
    });
    for (const RayHitRecord& r : records) {
        host::RaycastHit h;
        h.point = FromBt(from.lerp(to, r.fraction));
        h.normal = FromBt(r.normal.normalized());
        h.distance = r.fraction * length;
        h.collider = r.collider->component;
        h.rigidBody = BodyOf(*r.collider);
        h.triangleIndex = r.triangle;
        hits.push_back(h);
    }
    return static_cast<int>(hits.size());
}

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
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = cb.collider->component;
    hit.rigidBody = BodyOf(*cb.collider);
    hit.triangleIndex = cb.triangle;
    return true;
}

}  // namespace engine::bullet
