#pragma once

#include <tuple>
#include <vector>

#include "foundation/MoveableDO.h"
#include "ground/GroundConfig.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"
#include "host/wheels/WheelCollider.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

class VehicleController;

// One wheel of a vehicle around the wheel collider on its node. Each physics step it reads the
// ground contact, smooths the slips, finds the surface, heats or cools the tyre, sets the grip,
// eases the brake in and pushes against its anti-roll partner; after each frame it poses the
// visual wheel. Damage bends the visual; a dead wheel's visual comes off as a free body.
class Wheel : public MoveableDO {
public:
    static constexpr float TemperatureChangeSpeed = 0.1f;  // temperature units per second
    static constexpr float AbsReapplyShare = 0.8f;  // of the locking torque a released brake picks up from
    static constexpr float AbsProbeSpeed = 0.5f;    // share per second the remembered locking torque grows
    static constexpr float AbsGripShare = 1;        // of the tyre's peak the anti-lock brakes with

    float SteerPercent = 0;  // share of the car's steer angle; negative steers the other way
    bool DriveWheel = false;
    float MaxBrakeTorque = 0;  // N·m at full brake
    bool HandBrakeWheel = false;
    host::Ref<host::Node> WheelView;    // the visual wheel, a child of this node
    host::Ref<host::Node> WheelHub;     // optional: follows travel, steering and camber, not spin
    float MaxVisualDamageAngle = 5;     // deg the visual parts turn at 100 % damage
    float AntiRollBar = 0;              // stiffness against AntiRollWheel
    host::Ref<Wheel> AntiRollWheel;     // partner on the same axle
    float MaxSuspensionWheelAngle = 0;  // deg, visual camber range
    bool DependentSuspension = false;   // rigid axle: both wheels tilt together

    static constexpr auto Fields() {
        return std::tuple_cat(
            MoveableDO::Fields(),
            host::FieldList(ZORVAN_FIELD(Wheel, SteerPercent), ZORVAN_FIELD(Wheel, DriveWheel),
                            ZORVAN_FIELD(Wheel, MaxBrakeTorque).AtLeast(0),
                            ZORVAN_FIELD(Wheel, HandBrakeWheel), ZORVAN_FIELD(Wheel, WheelView),
                            ZORVAN_FIELD(Wheel, WheelHub), ZORVAN_FIELD(Wheel, MaxVisualDamageAngle),
                            ZORVAN_FIELD(Wheel, AntiRollBar), ZORVAN_FIELD(Wheel, AntiRollWheel),
                            ZORVAN_FIELD(Wheel, MaxSuspensionWheelAngle),
                            ZORVAN_FIELD(Wheel, DependentSuspension)));
    }

    explicit Wheel(host::Node& node) : MoveableDO(node) {}

    // ---- Commands from the drivetrain ----
    // Reaches the collider on drive wheels, or on any wheel when forced.
    void SetMotorTorque(float motorTorque, bool forceSetTroque = false);
    // Turns the wheel by its share of the car's angle; unsteered wheels ignore it.
    void SetSteerAngle(float steerAngle);
    // brakeTorque is the 0..1 pedal.
    void SetBrakeTorque(float brakeTorque);
    // Full brake on handbrake wheels; any other wheel is released.
    void SetHandBrake(bool handBrake);
    // The anti-lock release: at once, like SetBrakeTorque(0), and the wheel remembers the torque
    // that was locking it.
    void ReleaseBrake();
    // The pedal (0..1) on a wheel under anti-lock control. After a release the brake picks up at
    // once from most of the torque that locked the wheel and eases back towards it; that limit
    // creeps up, so the brake keeps probing for grip. Before any release it is SetBrakeTorque.
    void ReapplyBrake(float brakeTorque);

    // ---- Derived state ----
    float RPM() const;        // the collider's wheel speed, signed
    float Radius() const;     // m
    bool IsGrounded() const;  // false once dead
    bool IsSteeringWheel() const;
    float CurrentMaxSlip() const;
    bool HasForwardSlip() const;
    bool HasSideSlip() const;
    host::WheelHit GetHit() const { return hit_; }
    // The scene's default surface (the detector is made when the scene has none).
    const GroundConfig* DefaultGroundConfig() const;
    // The surface under the wheel; none until one is known, and none once the component holding
    // the config (a ground entity or the detector) is destroyed.
    const GroundConfig* CurrentGroundConfig() const;
    // A new surface takes its stiffness; none keeps the old stiffness. `owner` is the component the
    // config is embedded in, when known.
    void SetCurrentGroundConfig(const GroundConfig* config, host::Component* owner = nullptr);

    // ---- Run-time state ----
    float CurrentForwardSlip() const { return currentForwardSlip_; }    // smoothed |forward slip|
    float CurrentSidewaysSlip() const { return currentSidewaysSlip_; }  // smoothed |sideways slip|
    float SlipNormalized() const { return slipNormalized_; }
    float ForwardSlipNormalized() const { return forwardSlipNormalized_; }  // 1 = at peak grip
    float SidewaysSlipNormalized() const { return sidewaysSlipNormalized_; }
    float SuspensionPos() const { return suspensionPos_; }  // 0 extended .. 1 compressed; 0 airborne
    float PrevSuspensionPos() const { return prevSuspensionPos_; }
    float SuspensionPosDiff() const { return suspensionPosDiff_; }
    float WheelTemperature() const { return wheelTemperature_; }  // 0..1
    const host::Vector3& HitPoint() const { return hitPoint_; }
    bool StopEmitFX() const { return stopEmitFX_; }
    const host::Vector3& LocalPositionOnAwake() const { return localPositionOnAwake_; }
    const std::vector<host::Ref<host::Node>>& ViewChilds() const { return viewChilds_; }
    host::WheelCollider* WheelCollider() const { return wheelCollider_.Get(); }
    const host::Vector3& Position() const { return position_; }
    const host::Quaternion& Rotation() const { return rotation_; }
    const host::Vector3& LocalPosition() const { return localPosition_; }
    VehicleController* Vehicle() const;
    const host::WheelHit& Hit() const { return hit_; }
    float CurrentRotateAngle() const { return currentRotateAngle_; }  // deg
    float GroundStiffness() const { return groundStiffness_; }
    float BrakeSpeed() const { return brakeSpeed_; }                // share of the gap closed per second
    float AbsLockTorque() const { return absLockTorque_; }          // N·m; 0 outside anti-lock control
    host::Vector3 AntiRollForce() const { return antiRollForce_; }  // N, pushed in the last step
    bool AbsReleased() const { return absReleased_; }  // let go by the anti-lock, not yet re-applied
    float CurrentBrakeTorque() const { return currentBrakeTorque_; }

    // ---- Handlers ----
    void Awake() override;
    void SetDamage(float damage) override;
    void DoDeath() override;
    // Poses the visual wheel while the vehicle is visible.
    void LateUpdate() override;
    void FixedUpdate() final;

    void HashState(host::StateHasher& hasher) const;

protected:
    float currentForwardSlip_ = 0;
    float currentSidewaysSlip_ = 0;
    float slipNormalized_ = 0;
    float forwardSlipNormalized_ = 0;
    float sidewaysSlipNormalized_ = 0;
    float suspensionPos_ = 0;
    float prevSuspensionPos_ = 0;
    float suspensionPosDiff_ = 0;
    float wheelTemperature_ = 0;
    host::Vector3 antiRollForce_;
    host::Vector3 hitPoint_;
    bool stopEmitFX_ = false;
    host::Vector3 localPositionOnAwake_;
    std::vector<host::Ref<host::Node>> viewChilds_;
    host::Ref<host::WheelCollider> wheelCollider_;
    host::Vector3 position_;
    host::Quaternion rotation_;
    host::Vector3 localPosition_;
    host::Ref<VehicleController> vehicle_;
    host::WheelHit hit_;
    float currentRotateAngle_ = 0;
    float groundStiffness_ = 0;
    float brakeSpeed_ = 2;
    float currentBrakeTorque_ = 0;
    float absLockTorque_ = 0;      // N·m that locked the wheel under anti-lock control; 0 = none
    bool absReleased_ = false;     // released since the last reapply
    float brakePickUpTorque_ = 0;  // N·m the next easing starts from, when above the applied torque
    const GroundConfig* currentGroundConfig_ = nullptr;
    host::Ref<host::Component> currentGroundConfigOwner_;
    bool currentGroundConfigOwned_ = false;

private:
    // Travel from the collider pose, relative to this node: 0 at full droop, 1 at full compression.
    float TravelOf(const host::Vector3& localPosition) const;
    void OnResetVehicle();
    void ForgetAbs();

    host::Subscription resetSubscription_;
};

}  // namespace Zorvan
