#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/physics/Collider.h"
#include "host/physics/JointTypes.h"
#include "host/reflect/Fields.h"

namespace host {

class RigidBody;
class StateHasher;
class WheelGroup;

// A tyre's grip against its slip: a rise to the extremum, a fall to the asymptote, flat beyond.
// Stiffness multiplies both values (0 takes the wheel's grip away); the game rewrites it every
// physics step, so the wheel reads it afresh in every sub-step.
struct WheelFrictionCurve {
    float ExtremumSlip = 0.4f;
    float ExtremumValue = 1;
    float AsymptoteSlip = 0.8f;
    float AsymptoteValue = 0.5f;
    float Stiffness = 1;

    // The curve's value (a friction coefficient before stiffness) at a slip magnitude.
    float Evaluate(float slip) const;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(WheelFrictionCurve, ExtremumSlip).Positive(),
                         ZORVAN_FIELD(WheelFrictionCurve, ExtremumValue).AtLeast(0),
                         ZORVAN_FIELD(WheelFrictionCurve, AsymptoteSlip).Positive(),
                         ZORVAN_FIELD(WheelFrictionCurve, AsymptoteValue).AtLeast(0),
                         ZORVAN_FIELD(WheelFrictionCurve, Stiffness).AtLeast(0));
    }
};

// The contact of a grounded wheel, from the last sub-step of the last physics step.
struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;      // the steered wheel's heading on the ground
    Vector3 sidewaysDir;     // to the wheel's right on the ground
    float force = 0;         // N, suspension force
    float forwardSlip = 0;   // slip ratio: negative accelerating, positive braking
    float sidewaysSlip = 0;  // slip angle, radians, positive when the patch slides to the right
    Ref<Collider> collider;
};

// A ray-cast wheel on the rigid body of one of its ancestors: suspension, tyre friction curves,
// wheel spin, brake, steering, solved in sub-steps per body.
class WheelCollider : public Component {
public:
    explicit WheelCollider(Node& node) : Component(node) {}
    ~WheelCollider() override;

    float Radius = 0.5f;              // m
    float Mass = 20;                  // kg
    float SuspensionDistance = 0.3f;  // m of travel
    Vector3 Center;                   // local, the wheel centre at full compression
    float WheelDampingRate = 0.25f;   // N·m·s
    float ForceAppPointDistance = 0;  // m above the base of the resting wheel where forces act
    JointSpring SuspensionSpring{35000, 4500, 0.5f};  // N/m, N·s/m, rest point as a share of travel
    WheelFrictionCurve ForwardFriction{0.4f, 1, 0.8f, 0.5f, 1};
    WheelFrictionCurve SidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(),
                              FieldList(ZORVAN_FIELD(WheelCollider, Radius).Between(1e-3, 100),
                                        ZORVAN_FIELD(WheelCollider, Mass).Between(1e-3, 1e5),
                                        ZORVAN_FIELD(WheelCollider, SuspensionDistance).Between(0, 100),
                                        ZORVAN_FIELD(WheelCollider, Center).Finite(),
                                        ZORVAN_FIELD(WheelCollider, WheelDampingRate).AtLeast(0),
                                        ZORVAN_FIELD(WheelCollider, ForceAppPointDistance).Finite(),
                                        ZORVAN_FIELD(WheelCollider, SuspensionSpring),
                                        ZORVAN_FIELD(WheelCollider, ForwardFriction),
                                        ZORVAN_FIELD(WheelCollider, SidewaysFriction)));
    }

    // Commands (N·m, N·m, degrees; positive steer turns the wheel right).
    float MotorTorque() const { return motorTorque_; }
    void SetMotorTorque(float torque) { motorTorque_ = torque; }
    float BrakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float torque) { brakeTorque_ = torque < 0 ? 0 : torque; }
    float SteerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees) { steerAngle_ = degrees; }

    // State.
    float Rpm() const { return rpm_; }  // signed, positive rolling forward
    bool IsGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const {
        if (grounded_) hit = hit_;
        return grounded_;
    }
    // World pose of the wheel: centre at the current compression, rotation with steer and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;
    float SprungMass() const { return sprungMass_; }
    RigidBody* AttachedRigidbody() const;

    // Sub-steps for every wheel of this wheel's body: `below` per physics step under `speedThreshold`
    // (m/s), `above` at or over it (and until the speed drops 1 m/s under it again).
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    // Sub-steps the body's wheels took in the last physics step (0 while not simulated).
    int SubstepCount() const { return substeps_; }

    // Run-time state for the scene hash.
    void HashState(StateHasher& hasher) const;

    // A wheel supports its body only while enabled.
    void OnEnable() override;
    void OnDisable() override;

protected:
    // The solver (a per-body wheel group) writes the state.
    friend class WheelGroup;
    float motorTorque_ = 0;
    float brakeTorque_ = 0;
    float steerAngle_ = 0;
    float rpm_ = 0;
    bool grounded_ = false;
    WheelHit hit_;
    float sprungMass_ = 0;
    float spin_ = 0;         // rad/s, positive rolling forward
    float spinAngle_ = 0;    // rad, 0..2π
    float compression_ = 0;  // m, 0 = full droop
    int substeps_ = 0;

private:
    void Leave();

    WheelGroup* group_ = nullptr;
    bool hasSubsteps_ = false;  // configured before the wheel had a group
    float speedThreshold_ = 0;
    int stepsBelow_ = 0;
    int stepsAbove_ = 0;
};

}  // namespace host
