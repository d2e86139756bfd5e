/*
 * Holds the wheel's side of the simulation: its commands, its settings and the state the solver
 * writes back. Enabling a wheel finds the nearest active body and joins that body's group;
 * disabling or destroying it leaves the group. The forces are worked out in the group, while the
 * friction curve, the visible pose and the state hash are computed here.
 */
#include "host/wheels/WheelCollider.h"

#include <cmath>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/StateHash.h"
#include "host/wheels/WheelGroup.h"

namespace host {

// Rises with slope 2·y_e/x_e at zero (cornering stiffness from the first degree of slip), flat at
// the extremum, eases to the asymptote, flat beyond.
float WheelFrictionCurve::Evaluate(float slip) const {
    // With extremum 1 at 0.4 and asymptote 0.5 at 0.8, slip 0.2 gives 0.5 * 1.5 = 0.75 and slip
    // 0.6 gives halfway down, also 0.75. If the asymptote slip is not above the extremum slip, the
    // middle branch is never entered and its division never runs.
    const float s = std::fabs(slip);
    if (s < ExtremumSlip) {
        const float u = s / ExtremumSlip;
        return ExtremumValue * u * (2 - u);
    }
    if (s < AsymptoteSlip) {
        const float u = (s - ExtremumSlip) / (AsymptoteSlip - ExtremumSlip);
        return ExtremumValue + (AsymptoteValue - ExtremumValue) * u * u * (3 - 2 * u);
    }
    return AsymptoteValue;
}

WheelCollider::~WheelCollider() {
    Leave();
}

void WheelCollider::OnEnable() {
    if (group_) return;
    PhysicsWorld* world = GetHost().Service<PhysicsWorld>();
    if (!world) return;
    RigidBody* body = AttachedRigidbody();
    if (!body) {
        GetLog().Error("[{0}] WheelCollider: no RigidBody on the node or above it; the wheel does nothing",
                       GetNode().Name());
        return;
    }
    GetHost().Statics<WheelGroups>().Join(*this, *body, *world);
}

void WheelCollider::OnDisable() {
    Leave();
}

// Runs from both OnDisable and the destructor; the second call finds group_ null and skips the
// registry.
void WheelCollider::Leave() {
    if (group_) GetHost().Statics<WheelGroups>().Leave(*this, *group_);
    group_ = nullptr;
    grounded_ = false;
    compression_ = 0;
}

// Searches from the wheel's own node upwards, so the nearest enabled body wins and disabled ones
// are passed over.
RigidBody* WheelCollider::AttachedRigidbody() const {
    for (const Node* n = &GetNode(); n; n = n->Parent())
        for (std::size_t i = 0; i < n->ComponentCount(); ++i)
            if (auto* body = dynamic_cast<RigidBody*>(&n->GetComponentAt(i)))
                if (body->IsActiveAndEnabled()) return body;
    return nullptr;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
    // Kept here too, for a group made later.
    hasSubsteps_ = true;
    speedThreshold_ = speedThreshold;
    stepsBelow_ = stepsBelowThreshold;
    stepsAbove_ = stepsAboveThreshold;
    if (group_) group_->ConfigureSubsteps(speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    const Node& node = GetNode();
    const Quaternion q = node.Rotation();
    const Vector3 up = q * Vector3::Up();
    // Center is the fully compressed position: with 0.3 m of travel and 0.1 m of compression the
    // wheel sits 0.2 m below it.
    position = node.TransformPoint(Center) - up * (SuspensionDistance - compression_);
    // Spin about the axle first, then the steer about up, then the node's rotation.
    const float steer = 0.5f * steerAngle_ * Mathf::Deg2Rad, spin = 0.5f * spinAngle_;
    const Quaternion steered{0, std::sin(steer), 0, std::cos(steer)};
    const Quaternion spun{std::sin(spin), 0, 0, std::cos(spin)};
    rotation = q * steered * spun;
}

void WheelCollider::HashState(StateHasher& hasher) const {
    for (float f : {motorTorque_, brakeTorque_, steerAngle_, spin_, spinAngle_, compression_, hit_.force,
                    hit_.forwardSlip, hit_.sidewaysSlip})
        hasher.Add(f);
    hasher.Add(grounded_);
}

}  // namespace host
