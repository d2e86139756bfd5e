// Brakes, steering and the driving assists of CarController.

#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

using host::Mathf::Abs;
using host::Mathf::Clamp;
using host::Mathf::Clamp01;

namespace {
constexpr float LaunchSpeed = 5;  // m/s below which both pedals launch instead of braking
// m/s below which the anti-lock lets the wheels lock: at walking pace a wheel locks within a step
// and every release throws most of the grip away, while a held wheel grips at its static peak.
constexpr float AbsMinSpeed = 3;
constexpr float HelpVelocityAngleMin = 0.001f;  // deg: a straighter car needs no help
constexpr float CounterSteerFrom = 2;           // deg of drift where the counter-steer starts
constexpr float CounterSteerFull = 6;           // deg of drift where it is at its full share
constexpr float SpinYawGain = 5;                // standstill spin yaw rate per unit of curve and steer
constexpr float DriftResistanceMaxAngle = 150;  // deg
constexpr float DriftResistanceFullAngle = 60;  // deg of drift where the resistance is full
}  // namespace

void CarController::BrakeStep() {
    ABSIsActive = false;
    if (InHandBrake()) {
        // Handbrake wheels lock; every other wheel is released, whatever the pedal says.
        for (const host::Ref<Wheel>& wheel : Wheels)
            if (wheel) wheel->SetHandBrake(true);
    } else if (CurrentAcceleration > 0 && CurrentBrake > 0 && CurrentSpeed < LaunchSpeed) {
        // Both pedals at low speed: hold the car on the undriven wheels and let the driven ones spin.
        for (const host::Ref<Wheel>& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : CurrentBrake);
    } else if (Steer.ABS > 0 && CurrentBrake > 0 && CurrentSpeed > AbsMinSpeed) {
        // A locking wheel is released at once and picks up again just under the torque that locked
        // it, easing back towards it: the brake pulses around the tyre's grip peak. A released
        // wheel whose latest reading is back under the threshold has spun up again: its smoothed
        // slip would keep the brake off for steps more, each one a loss of most of its grip.
        const float threshold = 2.8f - 1.2f * Steer.ABS;
        for (const host::Ref<Wheel>& wheel : Wheels) {
            if (!wheel) continue;
            const host::WheelCollider* collider = wheel->WheelCollider();
            const bool spunUp =
                wheel->AbsReleased() && collider &&
                Abs(wheel->GetHit().forwardSlip) <= threshold * collider->ForwardFriction.ExtremumSlip;
            if (wheel->ForwardSlipNormalized() > threshold && !spunUp) {
                wheel->ReleaseBrake();
                ABSIsActive = true;
            } else {
                wheel->ReapplyBrake(CurrentBrake);
            }
        }
    } else {
        for (const host::Ref<Wheel>& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(CurrentBrake);
    }
}

void CarController::SteeringStep(float dt) {
    const float maxAngle = Steer.MaxSteerAngle;
    const float velocityAngle = VelocityAngle;
    const bool help = Abs(velocityAngle) > HelpVelocityAngleMin &&
                      Abs(velocityAngle) < Steer.MaxVelocityAngleForHelp &&
                      CurrentSpeed > Steer.MinSpeedForHelp && CurrentGear() > 0;
    const host::Vector3 w = RB ? RB->AngularVelocity() : host::Vector3{};

    float helpSteer = 0;
    if (help) {
        for (const host::Ref<Wheel>& wheel : SteeringWheels)
            if (wheel && wheel->IsGrounded()) {
                HelpAngularVelocity();
                break;
            }
        // Counter-steer: the wheels turn towards the direction of travel. It fades in over the
        // first degrees of drift: a car cornering at its grip limit runs a few degrees of drift
        // too, and steering out of that corner only costs it grip.
        const float share =
            Clamp01((Abs(velocityAngle) - CounterSteerFrom) / (CounterSteerFull - CounterSteerFrom));
        helpSteer = Clamp(velocityAngle * Steer.HelpDriftIntensity * share, -maxAngle, maxAngle);
    } else if (CurrentSpeed < Steer.MinSpeedForHelp && CurrentAcceleration > 0 && CurrentBrake > 0 && RB) {
        // Standstill spin on both pedals.
        RB->SetAngularVelocity(
            {w.x, Steer.HandBrakeAngularHelpCurve.Evaluate(Abs(w.y)) * HorizontalControl() * SpinYawGain,
             w.z});
    }

    const int direction = VehicleDirection();
    // Follows a changing drift angle step by step.
    const float correction = direction == 1 ? (velocityAngle - PrevVelocityAngle) * (maxAngle / 90) : 0.0f;
    const float limit =
        Steer.EnableSteerLimit && direction >= 1 ? Steer.SteerLimitCurve.Evaluate(CurrentSpeed) : 1.0f;
    const float target = Clamp(helpSteer + limit * HorizontalControl() * maxAngle, -maxAngle, maxAngle);
    const float gap = Abs(velocityAngle - CurrentSteerAngle);

    const bool movedTowardsTravel =
        (PrevSteerAngle > CurrentSteerAngle && CurrentSteerAngle > velocityAngle) ||
        (PrevSteerAngle < CurrentSteerAngle && CurrentSteerAngle < velocityAngle);
    const host::Curve& speedCurve =
        !help || movedTowardsTravel ? Steer.SteerChangeSpeedToVelocity : Steer.SteerChangeSpeedFromVelocity;

    PrevSteerAngle = CurrentSteerAngle;
    CurrentSteerAngle =
        host::Mathf::MoveTowards(CurrentSteerAngle, target, limit * speedCurve.Evaluate(gap) * dt);
    CurrentSteerAngle = Clamp(correction + CurrentSteerAngle, -maxAngle, maxAngle);

    for (const host::Ref<Wheel>& wheel : SteeringWheels)
        if (wheel) wheel->SetSteerAngle(CurrentSteerAngle);
}

void CarController::HelpAngularVelocity() {
    if (!RB) return;
    const host::Vector3 w = RB->AngularVelocity();
    const float h = HorizontalControl();
    const float k =
        h * (Steer.MaxSpeedForMaxAngularHelp > 0 ? Clamp01(CurrentSpeed / Steer.MaxSpeedForMaxAngularHelp)
                                                 : 1.0f);
    const float velocityAngle = VelocityAngle;

    float add = 0;
    // Counter-steering (or not steering): resist a drift that keeps growing.
    if (h * velocityAngle >= 0 && Abs(velocityAngle) < DriftResistanceMaxAngle) {
        const float growth =
            velocityAngle < 0 ? w.y : -w.y;  // positive while rotating further into the drift
        add = k * Steer.DriftResistanceCurve.Evaluate(growth) *
              Clamp01(Abs(velocityAngle) / DriftResistanceFullAngle);
    }
    if (InHandBrake()) add += k * Steer.HandBrakeAngularHelpCurve.Evaluate(-Abs(w.y));

    RB->SetAngularVelocity({w.x, w.y + add, w.z});
}

void CarController::SteerWheelStep() {
    if (!SteerWheel) return;
    const float share = Steer.MaxSteerAngle != 0 ? CurrentSteerAngle / Steer.MaxSteerAngle : 0.0f;
    SteerWheel->SetLocalRotation(
        host::Quaternion::AngleAxis(SteerWheelStartXAngle, host::Vector3::Right()) *
        host::Quaternion::AngleAxis(share * SteerWheelMaxAngle, host::Vector3::Back()));
}

}  // namespace Zorvan
