// The engine-speed model and the transmission of CarController.

#include "foundation/ICarControl.h"
#include "host/math/Mathf.h"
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

    // 2. Traction control.
    TCSMultiplayer = 1;
    if (Steer.TCS > 0 && CurrentAcceleration > TcsThrottle && !DriveWheels.empty()) {
        float slip = 0;
        for (const host::Ref<Wheel>& wheel : DriveWheels)
            if (wheel) slip += wheel->ForwardSlipNormalized();
        slip /= static_cast<float>(DriveWheels.size());
        TCSMultiplayer = InverseLerp(2, 1.5f, Steer.TCS * 0.5f + slip);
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
        if (!Gearbox.HasRGear && gear == -1)
            TargetRPM = 0;
        else if (wheelRpm * static_cast<float>(gear) > 0 || InHandBrake())
            TargetRPM = coupled;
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
        if (!BlockControl) BoostAmount = host::Mathf::Max(0.0f, BoostAmount - dt);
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

    if (grounded && !slipping && EngineRPM > Engine.RPMToNextGear && gear >= 0 && gear < TopGear()) {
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
