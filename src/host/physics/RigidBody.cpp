/*
 * Gives a body one interface whether or not it is being simulated. While link_ is set, motion
 * calls go to the backend; otherwise velocities are read from and written to velocity_ and
 * angularVelocity_, which DetachPhysics fills when the world goes away. The pose lives in the
 * node, and the last two step poses are kept beside it for blending. Explicit mass values are held
 * here, and the backend is told when they change.
 */
#include "host/physics/RigidBody.h"

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/reflect/StateHash.h"

namespace host {

RigidBody::~RigidBody() {
    // Registered without OnEnable (a world installed into a running scene) and never disabled.
    if (world_) world_->RemoveBody(*this);
}

void RigidBody::OnEnable() {
    Attach();
}

void RigidBody::Attach() {
    // OnEnable can follow a direct Attach; the second call must not add the body again.
    if (world_) return;
    if (auto* world = GetHost().Service<PhysicsWorld>()) {
        world_ = world;
        link_ = world->AddBody(*this);
    }
}

void RigidBody::OnDisable() {
    if (world_) world_->RemoveBody(*this);
    world_ = nullptr;
    link_ = nullptr;
}

void RigidBody::DetachPhysics(const Vector3& velocity, const Vector3& angularVelocity) {
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
    world_ = nullptr;
    link_ = nullptr;
}

// ---- Motion ----

Vector3 RigidBody::Velocity() const {
    return link_ ? link_->Velocity() : velocity_;
}

void RigidBody::SetVelocity(const Vector3& v) {
    if (link_)
        link_->SetVelocity(v);
    else
        velocity_ = v;
}

Vector3 RigidBody::AngularVelocity() const {
    return link_ ? link_->AngularVelocity() : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const Vector3& w) {
    if (link_)
        link_->SetAngularVelocity(w);
    else
        angularVelocity_ = w;
}

Vector3 RigidBody::GetPointVelocity(const Vector3& worldPoint) const {
    if (link_) return link_->PointVelocity(worldPoint);
    // Velocity of the centre of mass plus spin: with angular velocity (0, 2, 0) and an offset of
    // (3, 0, 0) the cross product adds (0, 0, -6).
    return velocity_ + Cross(angularVelocity_, worldPoint - WorldCenterOfMass());
}

Vector3 RigidBody::GetRelativePointVelocity(const Vector3& localPoint) const {
    return GetPointVelocity(GetNode().TransformPoint(localPoint));
}

// Without a world nothing integrates forces; the instant modes still change the stored motion so
// that code reading the velocity back sees what it asked for.
void RigidBody::AddForce(const Vector3& force, ForceMode mode) {
    if (link_) {
        link_->AddForce(force, mode);
    } else if (mode == ForceMode::Impulse && Mass > 0) {
        // An impulse of 10 on a mass of 2 adds 5; the Mass > 0 test keeps zero out of the
        // division.
        velocity_ += force / Mass;
    } else if (mode == ForceMode::VelocityChange) {
        velocity_ += force;
    }
}

void RigidBody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
    AddForce(GetNode().TransformDirection(localForce), mode);
}

void RigidBody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (link_)
        link_->AddForceAtPosition(force, worldPoint, mode);
    else
        AddForce(force, mode);
}

void RigidBody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (link_) link_->AddTorque(torque, mode);
}

void RigidBody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
    AddTorque(GetNode().TransformDirection(localTorque), mode);
}

// ---- Pose ----

Vector3 RigidBody::Position() const {
    return GetNode().Position();
}

Quaternion RigidBody::Rotation() const {
    return GetNode().Rotation();
}

void RigidBody::SetPosition(const Vector3& p) {
    GetNode().SetPosition(p);
    if (link_) link_->Teleport(p, GetNode().Rotation());
    // The jump flag sets both step poses to the new one, so blending does not slide the body
    // across the gap.
    RecordStepPose(p, GetNode().Rotation(), true);
}

void RigidBody::SetRotation(const Quaternion& q) {
    GetNode().SetRotation(q);
    // Read back so that the backend and the step poses get the rotation the node now holds, even
    // if it differs from q.
    const Quaternion r = GetNode().Rotation();
    if (link_) link_->Teleport(GetNode().Position(), r);
    RecordStepPose(GetNode().Position(), r, true);
}

void RigidBody::MovePosition(const Vector3& p) {
    // Only a kinematic body in the world travels there during the next step; others jump at once.
    if (link_ && IsKinematic)
        link_->MoveKinematicPosition(p);
    else
        SetPosition(p);
}

void RigidBody::MoveRotation(const Quaternion& q) {
    if (link_ && IsKinematic)
        link_->MoveKinematicRotation(Normalize(q));
    else
        SetRotation(q);
}

void RigidBody::RecordStepPose(const Vector3& position, const Quaternion& rotation, bool jump) {
    // A first pose or a jump fills both slots. Otherwise the pair shifts: with x = 1 and 2 stored,
    // recording 3 leaves 2 and 3, and alpha 0.5 gives 2.5.
    if (jump || !hasStepPose_) {
        previousPosition_ = position;
        previousRotation_ = rotation;
    } else {
        previousPosition_ = currentPosition_;
        previousRotation_ = currentRotation_;
    }
    currentPosition_ = position;
    currentRotation_ = rotation;
    hasStepPose_ = true;
}

Vector3 RigidBody::InterpolatedPosition(float alpha) const {
    if (!hasStepPose_) return GetNode().Position();
    return Lerp(previousPosition_, currentPosition_, alpha);
}

Quaternion RigidBody::InterpolatedRotation(float alpha) const {
    if (!hasStepPose_) return GetNode().Rotation();
    return Slerp(previousRotation_, currentRotation_, alpha);
}

bool RigidBody::InterpolatedPose(float alpha, Vector3& position, Quaternion& rotation) const {
    if (!hasStepPose_) return false;
    position = InterpolatedPosition(alpha);
    rotation = InterpolatedRotation(alpha);
    return true;
}

// ---- Mass distribution ----

Vector3 RigidBody::CenterOfMass() const {
    if (explicitCenterOfMass_) return centerOfMass_;
    return link_ ? link_->LocalCenterOfMass() : Vector3{};
}

void RigidBody::SetCenterOfMass(const Vector3& localPoint) {
    centerOfMass_ = localPoint;
    explicitCenterOfMass_ = true;
    if (link_) link_->MassChanged();
}

void RigidBody::ResetCenterOfMass() {
    explicitCenterOfMass_ = false;
    centerOfMass_ = {};
    if (link_) link_->MassChanged();
}

Vector3 RigidBody::WorldCenterOfMass() const {
    // Uses rotation and position but not the node's scale, because the centre is in metres along
    // the node's axes.
    return GetNode().Position() + GetNode().Rotation() * CenterOfMass();
}

Vector3 RigidBody::InertiaTensor() const {
    if (explicitInertia_) return inertia_;
    // Without a link, inertia_ counts as moments per unit of mass: the (1, 1, 1) left by a reset
    // gives (5, 5, 5) for a Mass of 5.
    return link_ ? link_->InertiaTensor() : inertia_ * Mass;
}

void RigidBody::SetInertiaTensor(const Vector3& moments) {
    inertia_ = moments;
    explicitInertia_ = true;
    if (link_) link_->MassChanged();
}

void RigidBody::ResetInertiaTensor() {
    explicitInertia_ = false;
    inertia_ = {1, 1, 1};
    if (link_) link_->MassChanged();
}

float RigidBody::ImpulseDenominator(const Vector3& worldPoint, const Vector3& direction) const {
    if (link_) return link_->ImpulseDenominator(worldPoint, direction);
    // Only the linear term is known here: a Mass of 4 gives 0.25, and a Mass of 0 gives 0 instead
    // of dividing by zero.
    return Mass > 0 ? 1.0f / Mass : 0.0f;
}

// ---- Sleeping ----

bool RigidBody::IsSleeping() const {
    return link_ && link_->IsSleeping();
}

void RigidBody::Sleep() {
    if (link_) link_->Sleep();
}

void RigidBody::WakeUp() {
    if (link_) link_->WakeUp();
}

void RigidBody::HashState(StateHasher& hasher) const {
    // The accessors make the hash cover the backend's motion while linked and the stored motion
    // otherwise.
    const Vector3 v = Velocity(), w = AngularVelocity();
    for (float f : {v.x, v.y, v.z, w.x, w.y, w.z})
        hasher.Add(f);
    hasher.Add(IsSleeping());
}

}  // namespace host
