#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/PoseSource.h"
#include "host/reflect/Fields.h"

namespace host {

class StateHasher;

// Bits of RigidBody::Constraints: motion along / about world axes the body keeps at zero.
struct RigidBodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

// A simulated rigid body on its node. The colliders on the node and on descendants without a
// body of their own make up its shape. The authored fields below may be changed at any time; the
// physics backend picks the change up at the start of the next physics step. Run-time state goes
// through the methods, which act at once (also inside pre-step callbacks).
class RigidBody final : public Component, public PoseSource {
public:
    float Mass = 1;             // kg
    float Drag = 0;             // 1/s: the velocity shrinks by 1/(1 + Drag·dt) each step
    float AngularDrag = 0.05f;  // 1/s, the same for the angular velocity
    bool UseGravity = true;
    bool IsKinematic = false;      // moved only by MovePosition/MoveRotation or its node; pushes others
    bool DetectCollisions = true;  // false: passes through everything (ray casts still hit it)
    int Constraints = RigidBodyConstraints::None;
    float SleepLinearThreshold = 0.1f;   // m/s: slower than this (and the angular one) for 2 s it sleeps
    float SleepAngularThreshold = 0.1f;  // rad/s
    bool ContinuousCollision = false;    // sweep fast motion so it does not tunnel through thin walls

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(RigidBody, Mass).Between(1e-3, 1e7),
                      ZORVAN_FIELD(RigidBody, Drag).AtLeast(0),
                      ZORVAN_FIELD(RigidBody, AngularDrag).AtLeast(0), ZORVAN_FIELD(RigidBody, UseGravity),
                      ZORVAN_FIELD(RigidBody, IsKinematic), ZORVAN_FIELD(RigidBody, DetectCollisions),
                      ZORVAN_FIELD(RigidBody, Constraints),
                      ZORVAN_FIELD(RigidBody, SleepLinearThreshold).AtLeast(0),
                      ZORVAN_FIELD(RigidBody, SleepAngularThreshold).AtLeast(0),
                      ZORVAN_FIELD(RigidBody, ContinuousCollision)));
    }

    explicit RigidBody(Node& node) : Component(node) {}
    ~RigidBody() override;

    // ---- Motion ----
    Vector3 Velocity() const;  // m/s, world
    void SetVelocity(const Vector3& v);
    Vector3 AngularVelocity() const;  // rad/s, world
    void SetAngularVelocity(const Vector3& w);
    // Velocity of the body's material at a world point.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);  // N·m, world
    void AddRelativeTorque(const Vector3& localTorque, ForceMode mode = ForceMode::Force);

    // ---- Pose (the node's) ----
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Jump there now, keeping the velocity.
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    // Kinematic bodies travel there during the next step (and push what is in the way); dynamic
    // bodies jump there.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);
    // The pose between the last two physics steps, for drawing: alpha = Time::FixedInterpolation().
    Vector3 InterpolatedPosition(float alpha) const;
    Quaternion InterpolatedRotation(float alpha) const;
    // The renderer draws the body (and what hangs below it) at the blended pose.
    bool InterpolatedPose(float alpha, Vector3& position, Quaternion& rotation) const override;

    // ---- Mass distribution ----
    // In the node's axes, metres (the node's scale does not apply). Computed from the colliders
    // (uniform density, triggers excluded) until set.
    Vector3 CenterOfMass() const;
    void SetCenterOfMass(const Vector3& localPoint);
    void ResetCenterOfMass();
    bool HasExplicitCenterOfMass() const { return explicitCenterOfMass_; }
    Vector3 WorldCenterOfMass() const;
    // Principal moments about the centre of mass, in the node's axes (kg·m²).
    Vector3 InertiaTensor() const;
    void SetInertiaTensor(const Vector3& moments);
    void ResetInertiaTensor();
    // 1 / effective mass for an impulse along `direction` at `worldPoint` (for impulse solvers).
    float ImpulseDenominator(const Vector3& worldPoint, const Vector3& direction) const;

    // ---- Sleeping ----
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Run-time state for the scene hash.
    void HashState(StateHasher& hasher) const;

    // ---- For the physics backend ----
    PhysicsBody* Physics() const { return link_; }
    bool HasExplicitInertia() const { return explicitInertia_; }
    Vector3 ExplicitCenterOfMass() const { return centerOfMass_; }
    Vector3 ExplicitInertia() const { return inertia_; }
    // The body leaves the world: its last velocities stay with the component.
    void DetachPhysics(const Vector3& velocity, const Vector3& angularVelocity);
    // The pose after a step; `jump` forgets the previous one (no interpolation across a teleport).
    void RecordStepPose(const Vector3& position, const Quaternion& rotation, bool jump);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Attach();

    PhysicsWorld* world_ = nullptr;
    PhysicsBody* link_ = nullptr;
    // Used while the body is not in a world.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    Vector3 centerOfMass_;
    Vector3 inertia_{1, 1, 1};
    bool explicitCenterOfMass_ = false;
    bool explicitInertia_ = false;

    bool hasStepPose_ = false;
    Vector3 previousPosition_;
    Vector3 currentPosition_;
    Quaternion previousRotation_;
    Quaternion currentRotation_;
};

}  // namespace host
