// The world's lifetime, Bullet's callbacks, registration and the per-body operations.

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexPlaneCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <bit>

#include "engine/physics/BulletInternals.h"
#include "host/core/Host.h"
#include "host/core/Node.h"

namespace engine::bullet {

namespace {

void PreTick(btDynamicsWorld* world, btScalar dt) {
    static_cast<Impl*>(world->getWorldUserInfo())->OnPreTick(dt);
}

// Filtered pairs lose their algorithm (and its manifold): a stale manifold would keep pushing.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Impl& impl = *static_cast<Dispatcher&>(dispatcher).impl;
    if (!AllowPair(impl, InfoOf(o0), InfoOf(o1)) || !o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) {
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Convex shapes on a plane: Bullet's test looks for the shape's lowest point four times a step
// (once, then three times turned a little), for every body over the ground plane, wherever it is.
// A shape whose box clears the plane by more than the contact distance, with no contact kept,
// can get none from that test, so it is skipped; the outcome is the same.
constexpr int kPlanePerturbations = 3;  // what setPlaneConvexMultipointIterations() sets
constexpr int kPlaneMinimumPoints = 3;
constexpr btScalar kPlaneClearSlack = 0.01f;  // m: well beyond rounding

class PlaneCulledAlgorithm final : public btConvexPlaneCollisionAlgorithm {
public:
    PlaneCulledAlgorithm(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                         const btCollisionObjectWrapper* b, bool swapped)
        : btConvexPlaneCollisionAlgorithm(nullptr, ci, a, b, swapped, kPlanePerturbations,
                                          kPlaneMinimumPoints),
          swapped_(swapped) {
        btManifoldArray own;
        getAllContactManifolds(own);
        manifold_ = own.size() > 0 ? own[0] : nullptr;
    }

    void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                          const btDispatcherInfo& info, btManifoldResult* out) override {
        if (manifold_ && manifold_->getNumContacts() == 0) {
            const btCollisionObjectWrapper* convex = swapped_ ? b : a;
            const btCollisionObjectWrapper* plane = swapped_ ? a : b;
            const auto& shape = *static_cast<const btStaticPlaneShape*>(plane->getCollisionShape());
            btVector3 lo, hi;
            convex->getCollisionShape()->getAabb(convex->getWorldTransform(), lo, hi);
            const btTransform& at = plane->getWorldTransform();
            const btVector3 normal = at.getBasis() * shape.getPlaneNormal();
            const btVector3 onPlane = at * (shape.getPlaneNormal() * shape.getPlaneConstant());
            const btVector3 half = (hi - lo) * 0.5f;
            const btScalar clear = normal.dot((lo + hi) * 0.5f - onPlane) - half.dot(normal.absolute());
            if (clear > manifold_->getContactBreakingThreshold() + kPlaneClearSlack) {
                out->setPersistentManifold(manifold_);
                return;
            }
        }
        btConvexPlaneCollisionAlgorithm::processCollision(a, b, info, out);
    }

    struct Create final : btCollisionAlgorithmCreateFunc {
        explicit Create(bool swapped) { m_swapped = swapped; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* a,
                                                       const btCollisionObjectWrapper* b) override {
            void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(PlaneCulledAlgorithm));
            return new (memory) PlaneCulledAlgorithm(ci, a, b, m_swapped);
        }
    };

private:
    bool swapped_;
    btPersistentManifold* manifold_;
};
// The dispatcher's pool holds algorithms up to the size of the largest default one.
static_assert(sizeof(PlaneCulledAlgorithm) <= sizeof(btConvexConvexAlgorithm));

PlaneCulledAlgorithm::Create convexOnPlane(false), planeUnderConvex(true);

struct Surface {
    float friction, bounciness;
};

Surface SurfaceOf(const btCollisionObjectWrapper* w) {
    if (const ColliderRec* rec = ColliderOfShape(w->getCollisionShape()))
        return {rec->material.Friction, rec->material.Bounciness};
    const btCollisionObject* o = w->getCollisionObject();  // a triangle of a mesh: the object's
    return {o->getFriction(), o->getRestitution()};
}

// Inside compounds every child keeps its own layer.
bool ChildPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    const ColliderRec* a = ColliderOfShape(s0);
    const ColliderRec* b = ColliderOfShape(s1);
    if (!a || !b) return true;
    return (a->impl->layerMasks[static_cast<std::size_t>(a->layer)] >> b->layer) & 1u;
}

// Materials combine by their mean; contacts on triangle meshes get the mesh's own normals across
// internal edges, so sliding over a flat road does not bump at every triangle seam.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int part1, int index1) {
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    const Surface a = SurfaceOf(w0), b = SurfaceOf(w1);
    cp.m_combinedFriction = (a.friction + b.friction) * 0.5f;
    cp.m_combinedRestitution = (a.bounciness + b.bounciness) * 0.5f;
    return true;
}

}  // namespace

bool AllowPair(const Impl& impl, const ObjectInfo* a, const ObjectInfo* b) {
    if (!a || !b) return true;
    if (a->body && a->body == b->body) return false;
    bool layers = false;
    for (std::uint32_t bits = a->layers; bits && !layers; bits &= bits - 1)
        layers = (impl.layerMasks[static_cast<std::size_t>(std::countr_zero(bits))] & b->layers) != 0;
    if (!layers) return false;
    if (a->body && !a->body->applied.detect) return false;
    if (b->body && !b->body->applied.detect) return false;
    return true;
}

Impl::Impl(host::Host& h)
    : host(h), dispatcher(&config, this), world(&dispatcher, &broadphase, &solver, &config) {
    layerMasks.fill(0xffffffffu);
    // Several contact points per convex pair from the first touch: boxes settle flat, not rocking.
    config.setPlaneConvexMultipointIterations();
    config.setConvexConvexMultipointIterations();
    for (int type = 0; type < CONCAVE_SHAPES_START_HERE; ++type)
        if (btBroadphaseProxy::isConvex(type)) {
            dispatcher.registerCollisionCreateFunc(type, STATIC_PLANE_PROXYTYPE, &convexOnPlane);
            dispatcher.registerCollisionCreateFunc(STATIC_PLANE_PROXYTYPE, type, &planeUnderConvex);
        }
    world.setGravity(ToBt(gravity));
    // Sleeping and static objects keep their boxes; we refresh the ones we move ourselves.
    world.setForceUpdateAllAabbs(false);
    world.setInternalTickCallback(&PreTick, this, true);
    world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
    dispatcher.setNearCallback(&NearCallback);
    gContactAddedCallback = &ContactAdded;
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
}

Impl::~Impl() {
    for (auto& j : joints) {
        DestroyConstraint(*j);
        if (j->component) j->component->DetachPhysics();
    }
    for (auto& b : bodies) {
        if (b->component) b->component->DetachPhysics(b->Velocity(), b->AngularVelocity());
        RemoveFromWorld(*b);
    }
    for (auto& c : colliders) {
        if (c->component) c->component->DetachPhysics();
        RemoveFromWorld(*c);
    }
}

// ---- Registration ----

BodyRec* Impl::AddBody(host::RigidBody& rb) {
    host::Node& node = rb.GetNode();
    if (auto it = bodyByNode.find(&node); it != bodyByNode.end()) {
        if (it->second->component == &rb) return it->second;
        host.GetLog().Error("[{0}] has two rigid bodies; only the first one is simulated", node.Name());
        return nullptr;
    }
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.impl = this;
    b.component = &rb;
    b.node = &node;
    b.info.kind = ObjectKind::Body;
    b.info.serial = nextSerial++;
    b.info.body = &b;
    b.empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, b.empty.get(), btVector3(1, 1, 1));
    ci.m_friction = 0.6f;
    b.body = std::make_unique<btRigidBody>(ci);
    b.body->setUserPointer(&b.info);
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    b.body->setWorldTransform(ToBt(node.Position(), node.Rotation()));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setLinearVelocity(ToBt(rb.Velocity()));
    b.body->setAngularVelocity(ToBt(rb.AngularVelocity()));
    b.writtenPosition = node.Position();
    b.writtenRotation = node.Rotation();
    b.hasWritten = true;
    rb.RecordStepPose(b.writtenPosition, b.writtenRotation, true);
    bodyByNode[&node] = &b;
    bodies.push_back(std::move(rec));
    rescan = true;
    structureDirty = true;
    return &b;
}

void Impl::RemoveBody(host::RigidBody& rb) {
    auto* b = static_cast<BodyRec*>(rb.Physics());
    if (!b) return;
    rb.DetachPhysics(b->Velocity(), b->AngularVelocity());
    b->component = nullptr;
    b->removed = true;
    if (auto it = bodyByNode.find(b->node); it != bodyByNode.end() && it->second == b) bodyByNode.erase(it);
    rescan = true;
    structureDirty = true;
}

void Impl::AddCollider(host::Collider& c) {
    if (c.PhysicsHandle()) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->impl = this;
    rec->component = &c;
    rec->type = c.ShapeType();
    rec->info.collider = rec.get();
    c.SetPhysicsHandle(rec.get());
    colliders.push_back(std::move(rec));
    rescan = true;
    structureDirty = true;
}

void Impl::RemoveCollider(host::Collider& c) {
    auto* rec = static_cast<ColliderRec*>(c.PhysicsHandle());
    if (!rec) return;
    c.SetPhysicsHandle(nullptr);
    rec->component = nullptr;
    rec->removed = true;
    rescan = true;
    structureDirty = true;
}

JointRec* Impl::AddJoint(host::Joint& j) {
    for (auto& rec : joints)
        if (rec->component == &j) return rec.get();
    auto rec = std::make_unique<JointRec>();
    rec->impl = this;
    rec->component = &j;
    rec->kind = j.Kind();
    JointRec* raw = rec.get();
    joints.push_back(std::move(rec));
    structureDirty = true;
    return raw;
}

void Impl::RemoveJoint(host::Joint& j) {
    for (auto& rec : joints)
        if (rec->component == &j) {
            rec->component = nullptr;
            rec->removed = true;
            structureDirty = true;
        }
}

// ---- Callbacks inside the step ----

void Impl::OnPreTick(float dt) {
    inTick = true;
    preStep.SafeInvoke(dt);
    inTick = false;
    // What the contacts of this step will be measured against: the motion before a sweep slowed
    // a fast body down to its gap (in this tick or the one before, as it closed in), so a contact
    // reports the speed the obstacle was met at.
    for (auto& b : bodies) {
        if (!b->inWorld) continue;
        b->preLinear = b->sweptFrom.value_or(b->body->getLinearVelocity());
        b->sweptFrom.reset();
        b->preAngular = b->body->getAngularVelocity();
        b->preCom = b->body->getCenterOfMassPosition();
    }
    for (auto& b : bodies)
        if (b->inWorld && b->applied.ccd && b->Dynamic()) SweepAhead(*b, dt);
}

// ---- Continuous collision ----

namespace {

constexpr float kSweepSlop = 0.02f;  // m a swept body may still sink into what it meets

// What a body's own shape may run into in one step: static and kinematic colliders on layers it
// collides with; never itself, triggers, planes (the ground is met slowly) or other moving bodies.
struct AheadSweep final : btCollisionWorld::ClosestConvexResultCallback {
    AheadSweep(const btVector3& from, const btVector3& to, const BodyRec& body, std::uint32_t layers)
        : ClosestConvexResultCallback(from, to), self(body), mask(layers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectInfo* info = InfoOf(o);
        if (!info || info->kind == ObjectKind::Trigger) return false;
        if (info->kind == ObjectKind::Body)
            return info->body != &self && !info->body->Dynamic() && (info->body->childLayers & mask);
        return info->collider && info->collider->type != host::ColliderShape::Plane && (info->layers & mask);
    }
    const BodyRec& self;
    std::uint32_t mask;
};

}  // namespace

// Bullet's continuous collision sweeps a sphere about the centre of mass, which meets a wall only
// once a long body's nose is deep inside it, or through it. Each convex part of the body is swept
// along this step's motion instead, and the speed into the first thing it meets is cut to what
// reaches it: the contact then starts from touching, however fast the body came.
void Impl::SweepAhead(BodyRec& b, float dt) {
    btRigidBody& body = *b.body;
    const btVector3 v = body.getLinearVelocity();
    if (v.length2() * dt * dt < kSweepSlop * kSweepSlop) return;
    std::uint32_t mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((b.childLayers >> layer) & 1u) mask |= layerMasks[static_cast<std::size_t>(layer)];
    btTransform to;
    btTransformUtil::integrateTransform(body.getCenterOfMassTransform(), v, body.getAngularVelocity(), dt,
                                        to);
    const btTransform& from = body.getCenterOfMassTransform();
    const btCollisionShape* shape = body.getCollisionShape();
    const int parts =
        shape->isCompound() ? static_cast<const btCompoundShape*>(shape)->getNumChildShapes() : 1;
    for (int i = 0; i < parts; ++i) {
        const btCollisionShape* part = shape;
        btTransform local = btTransform::getIdentity();
        if (shape->isCompound()) {
            const auto* compoundShape = static_cast<const btCompoundShape*>(shape);
            part = compoundShape->getChildShape(i);
            local = compoundShape->getChildTransform(i);
        }
        if (!part->isConvex()) continue;
        const btTransform a = from * local, z = to * local;
        AheadSweep hit(a.getOrigin(), z.getOrigin(), b, mask);
        world.convexSweepTest(static_cast<const btConvexShape*>(part), a, z, hit, 0);
        if (!hit.hasHit()) continue;
        const btVector3 n = hit.m_hitNormalWorld;
        const btScalar closing = -(body.getLinearVelocity().dot(n));
        if (closing <= 0) continue;
        // Close no faster than covers the gap (the part's travel along the normal, up to the hit).
        const btScalar travel = -((z.getOrigin() - a.getOrigin()).dot(n));
        const btScalar gap = travel > 0 ? hit.m_closestHitFraction * travel : 0;
        const btScalar allowed = (gap + kSweepSlop) / dt;
        if (closing > allowed) {
            if (!b.sweptFrom) b.sweptFrom = body.getLinearVelocity();
            body.setLinearVelocity(body.getLinearVelocity() + n * (closing - allowed));
        }
    }
}

// ---- BodyRec ----

btTransform BodyRec::NodeToBody(const host::Vector3& p, const host::Quaternion& q) const {
    const btQuaternion r = ToBt(q);
    return btTransform(r, ToBt(p) + quatRotate(r, com));
}

host::Vector3 BodyRec::Velocity() const {
    return FromBt(body->getLinearVelocity());
}

void BodyRec::SetVelocity(const host::Vector3& v) {
    if (!Dynamic()) return;
    body->setLinearVelocity(ToBt(v));
    body->activate();
}

host::Vector3 BodyRec::AngularVelocity() const {
    return FromBt(body->getAngularVelocity());
}

void BodyRec::SetAngularVelocity(const host::Vector3& w) {
    if (!Dynamic()) return;
    body->setAngularVelocity(ToBt(w));
    body->activate();
}

void BodyRec::AddForce(const host::Vector3& force, host::ForceMode mode) {
    const btVector3 f = ToBt(force);
    if (!Dynamic() || f.isZero()) return;
    const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
    switch (mode) {
        case host::ForceMode::Force:
            body->applyCentralForce(f);
            break;
        case host::ForceMode::Acceleration:
            body->applyCentralForce(f * mass);
            break;
        case host::ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case host::ForceMode::VelocityChange:
            body->applyCentralImpulse(f * mass);
            break;
    }
    body->activate();
}

void BodyRec::AddForceAtPosition(const host::Vector3& force, const host::Vector3& worldPoint,
                                 host::ForceMode mode) {
    const btVector3 f = ToBt(force);
    if (!Dynamic() || f.isZero()) return;
    const btScalar mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
    const btVector3 rel = ToBt(worldPoint) - body->getCenterOfMassPosition();
    switch (mode) {
        case host::ForceMode::Force:
            body->applyForce(f, rel);
            break;
        case host::ForceMode::Acceleration:
            body->applyForce(f * mass, rel);
            break;
        case host::ForceMode::Impulse:
            body->applyImpulse(f, rel);
            break;
        case host::ForceMode::VelocityChange:
            body->applyImpulse(f * mass, rel);
            break;
    }
    body->activate();
}

void BodyRec::AddTorque(const host::Vector3& torque, host::ForceMode mode) {
    const btVector3 t = ToBt(torque);
    if (!Dynamic() || t.isZero()) return;
    switch (mode) {
        case host::ForceMode::Force:
            body->applyTorque(t);
            break;
        case host::ForceMode::Acceleration: {
            const btMatrix3x3& r = body->getWorldTransform().getBasis();
            body->applyTorque(r * ((r.transpose() * t) * inertia));
            break;
        }
        case host::ForceMode::Impulse:
            body->applyTorqueImpulse(t);
            break;
        case host::ForceMode::VelocityChange:
            body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
            break;
    }
    body->activate();
}

host::Vector3 BodyRec::PointVelocity(const host::Vector3& worldPoint) const {
    return FromBt(body->getVelocityInLocalPoint(ToBt(worldPoint) - body->getCenterOfMassPosition()));
}

float BodyRec::ImpulseDenominator(const host::Vector3& worldPoint, const host::Vector3& direction) const {
    return body->computeImpulseDenominator(ToBt(worldPoint), ToBt(direction));
}

void BodyRec::Teleport(const host::Vector3& position, const host::Quaternion& rotation) {
    body->setCenterOfMassTransform(NodeToBody(position, rotation));
    writtenPosition = position;
    writtenRotation = rotation;
    hasWritten = true;
    impl->aabbsStale = true;
    body->activate();
}

void BodyRec::Sleep() {
    if (!Dynamic()) return;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

float JointRec::Angle(int axis) const {
    if (!constraint || axis < 0 || axis > 2) return 0;
    constraint->calculateTransforms();
    return constraint->getAngle(axis) * host::Mathf::Rad2Deg;
}

}  // namespace engine::bullet
