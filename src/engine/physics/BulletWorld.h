#pragma once

#include <memory>
#include <vector>

#include "host/physics/PhysicsWorld.h"

namespace host {
class Host;
}

namespace engine {

namespace bullet {
class Impl;
}

// The rigid-body physics service on Bullet (btDiscreteDynamicsWorld). One game physics step is one
// Bullet step: bodies, colliders and joints are synchronised from their components, pre-step
// callbacks run inside Bullet's pre-tick, poses are written back to the nodes, then contacts,
// triggers and broken joints are reported in a stable order.
class BulletWorld final : public host::PhysicsWorld {
public:
    explicit BulletWorld(host::Host& host);
    ~BulletWorld() override;
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    // Installs a world as the host's PhysicsWorld and physics step, taking in the physics
    // components already active.
    static BulletWorld& Install(host::Host& host);

    // One physics step of dt seconds (what the host calls after FixedUpdate).
    void Step(float dt);

    host::Vector3 Gravity() const override;
    void SetGravity(const host::Vector3& gravity) override;
    void SetLayerCollision(int a, int b, bool collide) override;
    bool GetLayerCollision(int a, int b) const override;
    int LayerCollisionMask(int layer) const override;

    bool Raycast(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                 int layerMask, host::RaycastHit& hit, const host::RigidBody* ignore = nullptr) override;
    int RaycastAll(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                   int layerMask, std::vector<host::RaycastHit>& hits,
                   const host::RigidBody* ignore = nullptr) override;
    int RaycastBatch(std::span<host::RaycastQuery> queries, int layerMask,
                     const host::RigidBody* ignore = nullptr) override;
    bool SphereCast(const host::Vector3& origin, float radius, const host::Vector3& direction,
                    float maxDistance, int layerMask, host::RaycastHit& hit,
                    const host::RigidBody* ignore = nullptr) override;

    [[nodiscard]] host::Subscription AddPreStep(std::function<void(float)> callback) override;
    [[nodiscard]] host::Subscription AddPostStep(std::function<void(float)> callback) override;
    bool InStep() const override;

    host::PhysicsBody* AddBody(host::RigidBody& body) override;
    void RemoveBody(host::RigidBody& body) override;
    void AddCollider(host::Collider& collider) override;
    void RemoveCollider(host::Collider& collider) override;
    host::PhysicsJoint* AddJoint(host::Joint& joint) override;
    void RemoveJoint(host::Joint& joint) override;

    // Counters for tests and benchmarks.
    int BodyCount() const;    // bodies in the simulation
    int ObjectCount() const;  // every collision object in the simulation
    int ConstraintCount() const;

    // For engine code that needs Bullet itself (engine/physics/BulletInternals.h).
    bullet::Impl& Internals() { return *impl_; }

private:
    host::Host& host_;
    std::unique_ptr<bullet::Impl> impl_;
};

}  // namespace engine
