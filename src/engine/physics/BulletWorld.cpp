/*
 * Adapts the host's physics interface to a Bullet simulation held in bullet::Impl. Install hands
 * the world to the host, hooks Step into the host's physics step and then lets components that are
 * already active join. Most calls forward straight to the Impl; gravity and the layer matrix are
 * handled here, because a change to either must also reach bodies that already exist. The Impl's
 * body list can hold entries marked removed, so the loops that change bodies skip those.
 */
#include "engine/physics/BulletWorld.h"

#include <algorithm>

#include "engine/physics/BulletInternals.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelCollider.h"

namespace engine {

BulletWorld::BulletWorld(host::Host& host) : host_(host), impl_(std::make_unique<bullet::Impl>(host)) {}

// Unhooks the step callback first, since the lambda set by Install holds a reference to this
// object. impl_ is destroyed only after this body has run.
BulletWorld::~BulletWorld() {
    host_.SetPhysicsStep(nullptr);
}

BulletWorld& BulletWorld::Install(host::Host& host) {
    // The host takes ownership through the unique_ptr, and the cast is valid because the object
    // passed in is a BulletWorld. The reference stays good for the lambda below since the object
    // lives on the heap.
    auto& world =
        static_cast<BulletWorld&>(host.Install<host::PhysicsWorld>(std::make_unique<BulletWorld>(host)));
    host.SetPhysicsStep([&world](float dt) { world.Step(dt); });
    // Components that woke before the world existed join it now; OnEnable is idempotent.
    for (host::RigidBody* rb : host.FindComponents<host::RigidBody>())
        if (rb->IsActiveAndEnabled()) rb->OnEnable();
    for (host::Collider* c : host.FindComponents<host::Collider>())
        if (c->IsActiveAndEnabled()) c->OnEnable();
    for (host::Joint* j : host.FindComponents<host::Joint>())
        if (j->IsActiveAndEnabled()) j->OnEnable();
    for (host::WheelCollider* w : host.FindComponents<host::WheelCollider>())
        if (w->IsActiveAndEnabled()) w->OnEnable();
    return world;
}

void BulletWorld::Step(float dt) {
    impl_->Step(dt);
}

host::Vector3 BulletWorld::Gravity() const {
    return impl_->gravity;
}

// Stores the value that Gravity() returns, then passes it to Bullet's world and to each live body
// that uses gravity.
void BulletWorld::SetGravity(const host::Vector3& gravity) {
    impl_->gravity = gravity;
    impl_->world.setGravity(bullet::ToBt(gravity));
    for (auto& b : impl_->bodies)
        if (!b->removed && b->applied.useGravity) {
            // Bullet's world-level setGravity passes over sleeping bodies, so each body is set
            // directly and then woken. Without the wake-up, a body at rest would stay where it is
            // under the new gravity.
            b->body->setGravity(bullet::ToBt(gravity));
            b->body->activate();
        }
}

void BulletWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        host_.GetLog().Error("SetLayerCollision: layers are 0..31, got {0} and {1}", a, b);
        return;
    }
    // Row x of layerMasks has bit y set when layers x and y collide. Both rows are written to keep
    // the matrix symmetric: turning off 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerMasks[static_cast<std::size_t>(x)] |= 1u << y;
        else
            impl_->layerMasks[static_cast<std::size_t>(x)] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs inside compounds are filtered when their algorithms run: rebuild the bodies so that
    // pairs made under the old matrix are dropped.
    for (auto& body : impl_->bodies)
        if (!body->removed) body->compoundDirty = true;
    // Only flags are set in this call; no body is rebuilt before it returns.
    impl_->structureDirty = true;
}

bool BulletWorld::GetLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    // Reading one row is enough because SetLayerCollision writes both.
    return (impl_->layerMasks[static_cast<std::size_t>(a)] >> b) & 1u;
}

int BulletWorld::LayerCollisionMask(int layer) const {
    if (layer < 0 || layer > 31) return 0;
    // The bits are kept as they are, so a row with bit 31 set comes back negative; all 32 bits set
    // gives -1.
    return static_cast<int>(impl_->layerMasks[static_cast<std::size_t>(layer)]);
}

bool BulletWorld::Raycast(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                          int layerMask, host::RaycastHit& hit, const host::RigidBody* ignore) {
    return impl_->Raycast(origin, direction, maxDistance, layerMask, hit, ignore);
}

int BulletWorld::RaycastAll(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                            int layerMask, std::vector<host::RaycastHit>& hits,
                            const host::RigidBody* ignore) {
    return impl_->RaycastAll(origin, direction, maxDistance, layerMask, hits, ignore);
}

int BulletWorld::RaycastBatch(std::span<host::RaycastQuery> queries, int layerMask,
                              const host::RigidBody* ignore) {
    return impl_->RaycastBatch(queries, layerMask, ignore);
}

bool BulletWorld::SphereCast(const host::Vector3& origin, float radius, const host::Vector3& direction,
                             float maxDistance, int layerMask, host::RaycastHit& hit,
                             const host::RigidBody* ignore) {
    return impl_->SphereCast(origin, radius, direction, maxDistance, layerMask, hit, ignore);
}

host::Subscription BulletWorld::AddPreStep(std::function<void(float)> callback) {
    return impl_->preStep.Subscribe(std::move(callback));
}

host::Subscription BulletWorld::AddPostStep(std::function<void(float)> callback) {
    return impl_->postStep.Subscribe(std::move(callback));
}

bool BulletWorld::InStep() const {
    return impl_->inTick;
}

host::PhysicsBody* BulletWorld::AddBody(host::RigidBody& body) {
    return impl_->AddBody(body);
}
void BulletWorld::RemoveBody(host::RigidBody& body) {
    impl_->RemoveBody(body);
}
void BulletWorld::AddCollider(host::Collider& collider) {
    impl_->AddCollider(collider);
}
void BulletWorld::RemoveCollider(host::Collider& collider) {
    impl_->RemoveCollider(collider);
}
host::PhysicsJoint* BulletWorld::AddJoint(host::Joint& joint) {
    return impl_->AddJoint(joint);
}
void BulletWorld::RemoveJoint(host::Joint& joint) {
    impl_->RemoveJoint(joint);
}

// Counts by the inWorld flag, because the list's size would include entries that are not in the
// simulation.
int BulletWorld::BodyCount() const {
    return static_cast<int>(
        std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const auto& b) { return b->inWorld; }));
}

int BulletWorld::ObjectCount() const {
    return impl_->world.getNumCollisionObjects();
}

int BulletWorld::ConstraintCount() const {
    return impl_->world.getNumConstraints();
}

}  // namespace engine
