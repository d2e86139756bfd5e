// The engine-speed model and the transmission of CarController.

#include "foundation/ICarControl.h"
#include "host/math/Mathf.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

using host::Mathf::Abs;
using host::Mathf::Clamp;
using host::Mathf::Clamp01;
using host::Mathf::InverseLerp;
using host::Mathf::Lerp;

namespace {
constexpr float FreeRevHeadroom = 1000;  // rpm above itself a free engine chases at full throttle
constexpr float LoadRange = 300;         // rpm of target gap that reads as full load
constexpr float OverSpeedMargin = 400;   // engine rpm past the matching wheel speed before torque reverses
constexpr float TcsThrottle = 0.1f;      // traction control acts above this throttle
constexpr float TurboThrottle = 0.2f;    // the turbo spools above this throttle
constexpr float SlipForShift = 0.9f;     // a driven wheel slipping past this blocks up-shifts
constexpr float TcsRate = 2;             // torque-factor change per second the traction control allows

// The engine speed of the torque curve's peak: where a slipping clutch holds the engine at full
// throttle until the wheels catch up.
float LaunchRpm(const EngineConfig& e) {
    float best = -1, rpm = e.MinRPM;
    for (const host::Keyframe& k : e.MotorTorqueFromRpmCurve.Keys()) {
        const float at = k.time * 1000;
        if (at >= e.MinRPM && at <= e.MaxRPM && k.value > best) best = k.value, rpm = at;
    }
    return rpm;
}
}  // namespace

void CarController::EngineStep(float dt) {
    const ICarControl* control = CarControl();

    // 1. Pedals; an automatic box in reverse swaps them, so the brake pedal drives backwards.
    if (!control || BlockControl) {
        CurrentAcceleration = 0;
        CurrentBrake = 0;
    } else if (Gearbox.AutomaticGearBox && CurrentGear() < 0) {
        CurrentAcceleration = control->BrakeReverse();
        CurrentBrake = control->Acceleration();
    } else {
        CurrentAcceleration = control->Acceleration();
        CurrentBrake = control->BrakeReverse();
    }

    // 2. Traction control. The factor the slip asks for is reached at a limited rate: taken at
    // once, it cuts the torque the moment the wheels slip and restores it the moment they grip,
    // a step or two later, and the launch chatters far below the tyres' grip. Nor does it ask
    // for more than the driven tyres can take at their present load (a weaker setting allows
    // more), so the slip rarely has to be caught at all; wheels in the air keep what they had.
    if (Steer.TCS > 0 && CurrentAcceleration > TcsThrottle && !DriveWheels.empty()) {
        float slip = 0, grip = 0;
        bool grounded = false;
        for (const host::Ref<Wheel>& wheel : DriveWheels) {
            if (!wheel) continue;
            slip += wheel->ForwardSlipNormalized();
            const host::WheelCollider* collider = wheel->WheelCollider();
            if (!collider || !wheel->IsGrounded()) continue;
            grounded = true;
            grip += wheel->GetHit().force * collider->ForwardFriction.Stiffness *
                    collider->ForwardFriction.ExtremumValue * collider->Radius;
        }
        slip /= static_cast<float>(DriveWheels.size());
        // Rolling against the gear (backwards in first after a spin), the torque brakes the car's
        // motion and the wheels' slip is a braking slip: cutting it would only coast the car on.
        const bool against = VehicleDirection() * CurrentGear() < 0;
        float wanted = against ? 1.0f : InverseLerp(2, 1.5f, Steer.TCS * 0.5f + slip);
        const float full = CurrentAcceleration * MotorTorqueBeforeTcs() * MaxMotorTorque *
                           Abs(GearRatio(CurrentGear())) * static_cast<float>(DriveWheels.size());
        if (grounded && full > 0) wanted = host::Mathf::Min(wanted, grip * (2 - Steer.TCS) / full);
        TCSMultiplayer = host::Mathf::MoveTowards(TCSMultiplayer, Clamp01(wanted), TcsRate * dt);
    } else {
        TCSMultiplayer = 1;
    }

    // 3. A damaged engine gives less throttle.
    CurrentAcceleration *= EngineHealth();

    // 4. A limiter cut in progress.
    if (InCutOff) {
        if (CutOffTimer > 0) {
            CutOffTimer -= dt;
            EngineRPM = Lerp(EngineRPM, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast * dt);
        } else {
            InCutOff = false;
            EngineRPM = Engine.TargetCutOffRPM;
        }
    }

    // 5. Wheel speed of the live driven wheels (a dead wheel's component is disabled).
    float wheelRpm = 0;
    int live = 0;
    for (const host::Ref<Wheel>& wheel : DriveWheels)
        if (wheel && wheel->Enabled()) {
            wheelRpm += wheel->RPM();
            ++live;
        }
    wheelRpm = live > 0 ? wheelRpm / static_cast<float>(live) : Engine.MinRPM;

    // 6, 7. Engine speed.
    EngineLoad = 0;
    if (!InCutOff) {
        const int gear = CurrentGear();
        const float coupled = Abs(wheelRpm) * Abs(GearRatio(gear));
        const bool along = wheelRpm * static_cast<float>(gear) > 0;
        // In gear, the clutch slips until the wheels match the engine: the throttle holds the
        // engine up to the speed of its best torque instead of dragging it down with the wheels
        // from idle (at rest, or while they still turn against the gear after a spin).
        const float clutch = Lerp(Engine.MinRPM, LaunchRpm(Engine), CurrentAcceleration);
        if (!Gearbox.HasRGear && gear == -1)
            TargetRPM = 0;
        else if (InHandBrake())
            TargetRPM = coupled;
        else if (gear != 0)
            TargetRPM = host::Mathf::Max(along ? coupled : 0.0f, clutch);
        else
            TargetRPM = (EngineRPM + FreeRevHeadroom) * CurrentAcceleration;
        TargetRPM = Clamp(TargetRPM, Engine.MinRPM, Engine.MaxRPM);

        const float rate = Abs(CurrentAcceleration) > 0.1f && TargetRPM > EngineRPM
                               ? Engine.RPMEngineToRPMWheelsFast
                               : Engine.RPMEngineToRPMWheelsSlow;
        EngineLoad = Clamp(TargetRPM - EngineRPM, -LoadRange, LoadRange) / LoadRange * CurrentAcceleration;
        EngineRPM = Lerp(EngineRPM, TargetRPM, rate * dt);
    }

    // 8. Rev limiter, re-armed every step the engine stays at or above the threshold.
    if (EngineRPM >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        InCutOff = true;
        CutOffTimer = Engine.CutOffTime;
    }

    // 9. Turbo.
    if (Engine.EnableTurbo) {
        const float r = Engine.CutOffRPM != 0 ? Clamp01(EngineRPM / Engine.CutOffRPM) : 0.0f;
        const float target = ChangeGearTimer > 0 || CurrentAcceleration < TurboThrottle ? 0.0f : r;
        const float rate = target > CurrentTurbo ? r * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        CurrentTurbo = Lerp(CurrentTurbo, target, rate * dt);
    }

    // 10. Boost: the reserve only ever runs down.
    InBoost = false;
    if (Engine.EnableBoost && control && control->Boost() && BoostAmount > 0) {
        InBoost = !BlockControl;
        // A remainder under half a step is a float residue of the subtractions, not boost left: a
        // reserve of n steps lasts exactly n steps.
        if (!BlockControl) BoostAmount = BoostAmount - dt < dt * 0.5f ? 0.0f : BoostAmount - dt;
    }
}

void CarController::TransmissionStep(float dt) {
    const int gear = CurrentGear();

    // 1. Drive torque.
    if (host::Mathf::Approximately(CurrentAcceleration, 0) || (!Gearbox.HasRGear && gear < 0)) {
        for (const host::Ref<Wheel>& wheel : DriveWheels)
            if (wheel) wheel->SetMotorTorque(0, false);
    } else {
        const float ratio = GearRatio(gear);
        const float torque =
            ChangeGearTimer > 0 ? 0.0f : CurrentAcceleration * CurrentMotorTorque() * MaxMotorTorque * ratio;
        // L: the wheel speed that matches the engine; M: the margin of engine rpm, at the wheel.
        const float matching = ratio != 0 ? EngineRPM / ratio : 0.0f;
        const float margin = ratio != 0 ? Abs(OverSpeedMargin / ratio) : 0.0f;
        for (const host::Ref<Wheel>& wheel : DriveWheels) {
            if (!wheel) continue;
            float t = torque;
            const float rpm = wheel->RPM();
            // Past the engine's speed the torque turns over and holds the wheel back.
            if (matching != 0 && host::Mathf::Sign(matching * rpm) > 0) {
                const float q = Abs(rpm) / (margin + Abs(matching));
                if (q >= 1) t = torque * (1 - q);
            }
            wheel->SetMotorTorque(t, false);
        }
    }

    // 2. Shift timer.
    if (ChangeGearTimer > 0) ChangeGearTimer -= dt;
    if (ChangeGearTimer > 0 || !Gearbox.AutomaticGearBox) return;

    // 3. Automatic shifting.
    bool slipping = false;
    bool grounded = false;
    float rpmSum = 0;
    for (const host::Ref<Wheel>& wheel : DriveWheels) {
        if (!wheel) continue;
        if (wheel->ForwardSlipNormalized() > SlipForShift) slipping = true;
        if (wheel->IsGrounded()) grounded = true;
        rpmSum += wheel->RPM();
    }
    const float dir = host::Mathf::Sign(rpmSum);

    // Wheels turning against the gear (rolling back after a spin) rev nothing up: no up-shift then,
    // or the box would climb to top gear on a slipping clutch and the car could not drive off.
    const bool against = gear > 0 && dir < 0;
    if (grounded && !slipping && !against && EngineRPM > Engine.RPMToNextGear && gear >= 0 &&
        gear < TopGear()) {
        NextGear();
    } else if (gear >= 1) {
        // From first gear only an engine below idle drops to neutral.
        const bool allowed = gear > 1 || EngineRPM + 10 <= Engine.MinRPM;
        const float ratio = GearRatio(gear);
        if (allowed && ratio != 0 &&
            Engine.RPMToNextGear > EngineRPM / ratio * GearRatio(gear - 1) + Engine.RPMToPrevGearDiff)
            PrevGear();
    }

    const int g = CurrentGear();
    if (g == 0) {
        if (CurrentBrake > 0) {
            SetCurrentGear(-1);
            return;
        }
        if (CurrentAcceleration > 0) {
            SetCurrentGear(1);
            return;
        }
    }
    if (host::Mathf::Approximately(CurrentAcceleration, 0) && (VehicleDirection() == 0 || (g < 0 && dir > 0)))
        SetCurrentGear(0);
}

}  // namespace Zorvan
