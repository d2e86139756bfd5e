/*
 * Adds balance, tricks, crashes and reversing to the car simulation, and moves the visible fork
 * and handlebar. Each fixed step runs the base car first, then measures the velocity change, tests
 * for a crash, and only then applies the rider's help by writing the body's centre of mass and
 * velocities directly. A crash latches inCrash_, which stops that help until ResetVehicle clears
 * it. The visual part runs in LateUpdate from rest poses recorded in Awake and does not feed back
 * into the body.
 */
#include "vehicle/BikeController.h"

#include "foundation/ActionExtentions.h"
#include "host/core/Host.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/StateHash.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

using host::Quaternion;
using host::Vector3;

// The order of Wheels matters: index 0 is the front wheel and index 1 the rear.
Wheel* BikeController::FrontWheel() const {
    return Wheels.empty() ? nullptr : Wheels[0].Get();
}

Wheel* BikeController::RearWheel() const {
    return Wheels.size() < 2 ? nullptr : Wheels[1].Get();
}

void BikeController::Awake() {
    CarController::Awake();
    if (!RearForkParent && RearFork) {
        // The pivot takes the fork's place but not its rotation, giving LateUpdate a frame that
        // does not turn as the fork swings.
        host::Node& pivot = GetHost().CreateNode(RearFork->Name() + "_Parent", RearFork->Parent());
        pivot.SetLocalPosition(RearFork->LocalPosition());
        pivot.SetLocalRotation(Quaternion::Identity());
        RearFork->SetParent(&pivot, true);
        RearForkParent = &pivot;
    }
    if (Handlebar) HandlebarAwakeRotation = Handlebar->LocalRotation();
    if (FrontFork) FrontForkAwakePosition = FrontFork->LocalPosition();
    if (RearFork && RearWheel()) {
        const Vector3 p = RearFork->InverseTransformPoint(RearWheel()->GetNode().Position());
        const Vector3 e = Quaternion::LookRotation(-p, Vector3::Up()).EulerAngles();
        // Records the inverse of the rest pitch. When the y and z angles are 0, multiplying it by
        // the same look rotation gives identity, so only the wheel's travel from rest turns the
        // fork.
        RearForkAwakeLockRotation = Quaternion::Euler(-e.x, e.y, e.z);
    }
}

// Measures the angle between the bike's right axis and the level one. It is positive when the
// right side points up, which matches a positive roll about local z in LeanStep.
float BikeController::CurrentLean() const {
    const host::Node& node = GetNode();
    Vector3 f = node.Forward();
    f.y = 0;
    // In a loop the flattened forward axis reverses once the bike is past vertical; the sign of
    // the up axis turns it back, so the lean does not jump.
    f = f * host::Mathf::Sign(node.Up().y);
    const Vector3 s = host::Cross(Vector3::Up(), f).Normalized();
    const Vector3 right = node.Right();
    return host::Angle(s, right) * host::Mathf::Sign(right.y);
}

float BikeController::TargetLean() const {
    const float limit = Steer.EnableSteerLimit ? Steer.SteerLimitCurve.Evaluate(CurrentSpeed) : 1.0f;
    // Undoes the speed limit and the maximum angle to recover the steer share: 10 degrees with a
    // limit of 0.5 and a maximum of 40 gives 0.5, so at 20 m/s the curve is read at 10. A zero
    // divisor gives no steer.
    const float k =
        limit != 0 && Steer.MaxSteerAngle != 0 ? CurrentSteerAngle / limit / Steer.MaxSteerAngle : 0.0f;
    return Bike.SpeedRollAngle.Evaluate(CurrentSpeed * k);
}

void BikeController::FixedUpdate() {
    CarController::FixedUpdate();
    if (!RB) return;
    const float dt = GetTime().FixedDeltaTime();
    const host::Node& node = GetNode();
    const Vector3 v = node.InverseTransformDirection(RB->Velocity());
    const Vector3 change = PrevVelocity - v;
    // Stored before the early returns below, so the change spans a single step even while the help
    // is off.
    PrevVelocity = v;

    // No help once crashed, nor for a bike that has lost a wheel: it falls.
    const Wheel* front = FrontWheel();
    const Wheel* rear = RearWheel();
    if (inCrash_ || !front || !rear || front->Health <= 0 || rear->Health <= 0) return;
    if (CrashStep(v, change)) return;

    const float target = TargetLean();
    if (const ICarControl* control = CarControl()) {
        AdditionalYawAngular = front->IsGrounded() ? 0 : Bike.MaxYawAngularInAir * control->Horizontal();
        if (VehicleIsGrounded) {
            WeightShiftStep();
            // On the ground the pitch input shifts the weight instead of turning the body.
            AdditionalPitchAngular = 0;
        } else {
            AdditionalPitchAngular = Bike.MaxPitchAngularInAir * control->Pitch();
        }
    }
    if (CurrentGear() == -1) ReverseStep(v, dt);
    LeanStep(target);
}

bool BikeController::CrashStep(const Vector3& v, const Vector3& change) {
    // Compares squares, so a limit of 100 means a change above 10 m/s in one step.
    const bool jolt = change.SqrMagnitude() > Bike.MaxSqrGForceForCrash;
    const bool rollingBack = v.z < -Bike.MaxReverseSpeedForCrash && VehicleIsGrounded;
    if (!jolt && !rollingBack) return false;
    inCrash_ = true;
    ActionExtentions::SafeInvoke(OnCrashAction);
    BlockControl = true;
    // Undoes any weight shift left from the last step, so the bike falls with its normal balance.
    if (COM) RB->SetCenterOfMass(COM->LocalPosition());
    return true;
}

// Needs both wheels, a control and a body; FixedUpdate checks them before calling.
void BikeController::WeightShiftStep() {
    const Vector3 normal = COM ? COM->LocalPosition() : RB->CenterOfMass();
    const float pitch = CarControl()->Pitch();
    // Positive when the front wheel is higher. Leaning forward with the front 0.5 m lower and a
    // limit of 1 m gives h = -0.5, which halves the shift; at -1 it is gone. Leaning back mirrors
    // this.
    const float h = (FrontWheel()->GetNode().Position().y - RearWheel()->GetNode().Position().y) /
                    Bike.MaxHeightDiffWheelsForChangeCom;
    Vector3 com = normal;
    if (pitch > 0 && FrontComPosition)
        com = host::Lerp(FrontComPosition->LocalPosition(), normal, host::Mathf::Clamp01(-h));
    else if (pitch < 0 && RearComPosition)
        com = host::Lerp(RearComPosition->LocalPosition(), normal, host::Mathf::Clamp01(h));
    RB->SetCenterOfMass(com);
}

void BikeController::ReverseStep(Vector3 v, float dt) {
    Wheel* rear = RearWheel();
    // Torque is given only while the wheel stands still, to set it turning; the reversing speed
    // itself comes from the velocity written below.
    rear->SetMotorTorque(rear->RPM() == 0 ? ReverseStartTorque : 0, true);
    const ICarControl* control = BlockControl ? nullptr : CarControl();
    // Full input with a TargetReverseSpeed of 3 aims at -3 m/s along local z. Blocked or absent
    // control aims at 0, which brings the bike to rest.
    const float target = -(control ? control->BrakeReverse() : 0.0f) * Bike.TargetReverseSpeed;
    v.z = host::Mathf::MoveTowards(v.z, target, dt * ReverseAcceleration);
    RB->SetVelocity(GetNode().TransformDirection(v));
}

void BikeController::LeanStep(float target) {
    const float error = target - CurrentLean();
    const float limit = Bike.RollAngualrLimit.Evaluate(host::Mathf::Abs(error));
    const host::Node& node = GetNode();
    const Vector3 w = node.InverseTransformDirection(RB->AngularVelocity());
    // The roll rate is replaced, not added to: it follows the lean error within the limit and
    // fades to zero at the target. Pitch and yaw keep their present rates, so their additions
    // build up step by step.
    Vector3 world = node.TransformDirection(
        {w.x + AdditionalPitchAngular, w.y, host::Mathf::Clamp(error, -limit, limit)});
    // Added after the change to world axes, so air steering turns about the world's vertical
    // however the bike leans.
    world.y += AdditionalYawAngular;
    RB->SetAngularVelocity(world);
}

void BikeController::LateUpdate() {
    CarController::LateUpdate();
    if (!VehicleIsVisible()) return;
    if (Handlebar)
        Handlebar->SetLocalRotation(HandlebarAwakeRotation *
                                    Quaternion::AngleAxis(CurrentSteerAngle, Vector3::Up()));
    const Wheel* front = FrontWheel();
    if (FrontFork && front && front->Health > 0) {
        const Vector3 p = front->GetNode().InverseTransformPoint(front->Position());
        const Vector3 now = FrontFork->LocalPosition();
        // Covers only a share of the remaining distance per call, which smooths the fork's
        // movement.
        FrontFork->SetLocalPosition(now + (p + FrontForkAwakePosition - now) * VisualFollowShare);
    }
    const Wheel* rear = RearWheel();
    if (RearFork && RearForkParent && rear && rear->Health > 0) {
        const Vector3 p = RearForkParent->InverseTransformPoint(rear->Position());
        const Quaternion q = RearForkAwakeLockRotation * Quaternion::LookRotation(-p, Vector3::Up());
        RearFork->SetLocalRotation(host::Slerp(RearFork->LocalRotation(), q, VisualFollowShare));
    }
}

void BikeController::ResetVehicle() {
    CarController::ResetVehicle();
    inCrash_ = false;
    BlockControl = false;
    // The next step measures its velocity change from zero.
    PrevVelocity = {};
}

// Adds the bike's own values that outlast a step, on top of what the car hashes.
void BikeController::HashState(host::StateHasher& hasher) const {
    CarController::HashState(hasher);
    for (float f :
         {PrevVelocity.x, PrevVelocity.y, PrevVelocity.z, AdditionalPitchAngular, AdditionalYawAngular})
        hasher.Add(f);
    hasher.Add(inCrash_);
}

}  // namespace Zorvan
