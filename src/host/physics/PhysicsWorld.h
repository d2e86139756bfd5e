#pragma once

#include <functional>
#include <span>
#include <vector>

#include "host/core/Event.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/physics/RaycastHit.h"

namespace host {

class Collider;
class Joint;
class RigidBody;

// How AddForce and friends change a body's motion.
enum class ForceMode {
    Force,          // N, spread over the next step (mass matters)
    Acceleration,   // m/s², spread over the next step (mass ignored)
    Impulse,        // N·s, at once (mass matters)
    VelocityChange  // m/s, at once (mass ignored)
};

// One ray of a batch (PhysicsWorld::RaycastBatch) and its answer.
struct RaycastQuery {
    Vector3 origin;
    Vector3 direction;  // need not be unit length
    float maxDistance = 0;
    bool found = false;  // set by the query
    RaycastHit hit;      // valid when found
};

// The backend's side of one simulated RigidBody; the component forwards its run-time state here
// while the body is in the world. Valid between PhysicsWorld::AddBody and RemoveBody.
class PhysicsBody {
public:
    virtual ~PhysicsBody() = default;

    virtual Vector3 Velocity() const = 0;
    virtual void SetVelocity(const Vector3& v) = 0;
    virtual Vector3 AngularVelocity() const = 0;  // rad/s, world
    virtual void SetAngularVelocity(const Vector3& w) = 0;
    virtual void AddForce(const Vector3& force, ForceMode mode) = 0;
    virtual void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) = 0;
    virtual void AddTorque(const Vector3& torque, ForceMode mode) = 0;
    virtual Vector3 PointVelocity(const Vector3& worldPoint) const = 0;
    // Centre of mass in the node's axes (metres, the node's scale does not apply).
    virtual Vector3 LocalCenterOfMass() const = 0;
    virtual Vector3 WorldCenterOfMass() const = 0;
    // Principal moments about the centre of mass in the node's axes, kg·m².
    virtual Vector3 InertiaTensor() const = 0;
    // 1 / effective mass of a unit impulse along `direction` at `worldPoint`.
    virtual float ImpulseDenominator(const Vector3& worldPoint, const Vector3& direction) const = 0;
    // Node pose: jump there (no velocity) or, for kinematic bodies, travel there in the next step
    // (position and rotation independently).
    virtual void Teleport(const Vector3& position, const Quaternion& rotation) = 0;
    virtual void MoveKinematicPosition(const Vector3& position) = 0;
    virtual void MoveKinematicRotation(const Quaternion& rotation) = 0;
    virtual bool IsSleeping() const = 0;
    virtual void Sleep() = 0;
    virtual void WakeUp() = 0;
    // The explicit centre of mass or inertia of the component changed.
    virtual void MassChanged() = 0;
};

// The backend's side of one joint.
class PhysicsJoint {
public:
    virtual ~PhysicsJoint() = default;
    // Angle in degrees of the body about the joint's axis `axis` (0 = primary, 1 = secondary,
    // 2 = the third) relative to the connected body, measured from the pose at connection.
    virtual float Angle(int axis) const = 0;
    // Force and torque (about the anchor) the joint applied to its body in the last step.
    virtual Vector3 CurrentForce() const = 0;
    virtual Vector3 CurrentTorque() const = 0;
};

// Rigid-body physics service: host.Service<host::PhysicsWorld>(). Without one installed the
// physics components keep their data and do nothing.
class PhysicsWorld {
public:
    static constexpr int AllLayers = ~0;

    virtual ~PhysicsWorld() = default;

    virtual Vector3 Gravity() const = 0;
    virtual void SetGravity(const Vector3& gravity) = 0;

    // Layers 0..31: whether colliders on layers a and b touch (all pairs do by default).
    virtual void SetLayerCollision(int a, int b, bool collide) = 0;
    virtual bool GetLayerCollision(int a, int b) const = 0;
    // Bit b set when layer `layer` collides with layer b.
    virtual int LayerCollisionMask(int layer) const {
        int mask = 0;
        for (int b = 0; b < 32; ++b)
            if (GetLayerCollision(layer, b)) mask |= static_cast<int>(1u << b);
        return mask;
    }

    // Nearest collider on a layer in `layerMask` along the ray, triggers skipped; colliders of
    // `ignore` are skipped too. `direction` need not be unit length. Safe inside pre-step callbacks.
    virtual bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                         RaycastHit& hit, const RigidBody* ignore = nullptr) = 0;
    // Every hit along the ray, nearest first; returns the count (hits is cleared first).
    virtual int RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           std::vector<RaycastHit>& hits, const RigidBody* ignore = nullptr) = 0;
    // Raycast for every query, each answered as if cast on its own; rays close together (the
    // wheels of one body) share one search of the world. Returns how many hit.
    virtual int RaycastBatch(std::span<RaycastQuery> queries, int layerMask,
                             const RigidBody* ignore = nullptr) {
        int hits = 0;
        for (RaycastQuery& q : queries) {
            q.found = Raycast(q.origin, q.direction, q.maxDistance, layerMask, q.hit, ignore);
            hits += q.found ? 1 : 0;
        }
        return hits;
    }
    // A sphere swept along the ray; the distance is how far its centre travelled.
    virtual bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                            int layerMask, RaycastHit& hit, const RigidBody* ignore = nullptr) = 0;

    // Called inside every physics step with its length, after the bodies were synchronised and
    // before collision detection, gravity and the solver: change velocities or apply impulses
    // here (ForceMode::Impulse / VelocityChange). Callbacks run in subscription order.
    [[nodiscard]] virtual Subscription AddPreStep(std::function<void(float)> callback) = 0;
    // Called after each step once the poses are written back, before contacts are dispatched.
    [[nodiscard]] virtual Subscription AddPostStep(std::function<void(float)> callback) = 0;
    // True while pre-step callbacks run.
    virtual bool InStep() const = 0;

    // ---- For the physics components (their OnEnable / OnDisable) ----
    virtual PhysicsBody* AddBody(RigidBody& body) = 0;
    virtual void RemoveBody(RigidBody& body) = 0;
    virtual void AddCollider(Collider& collider) = 0;
    virtual void RemoveCollider(Collider& collider) = 0;
    virtual PhysicsJoint* AddJoint(Joint& joint) = 0;
    virtual void RemoveJoint(Joint& joint) = 0;
};

}  // namespace host
