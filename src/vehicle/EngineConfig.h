#pragma once

#include "host/math/Curve.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// A car's engine: torque curve, speed range, rev limiter, turbo, boost and the automatic box's
// shift points.
struct EngineConfig {
    float MaxMotorTorque = 150;           // N·m at the wheels before gearing, shared by the driven wheels
    host::Curve MotorTorqueFromRpmCurve;  // torque factor over engine speed in thousands of rpm
    float MaxRPM = 7000;                  // rpm, highest target speed
    float MinRPM = 700;                   // rpm, idle
    float RPMEngineToRPMWheelsFast = 15;  // 1/s, following the target while pulling up
    float RPMEngineToRPMWheelsSlow = 4;   // 1/s, otherwise
    float CutOffRPM = 6800;               // rpm, rev-limiter threshold
    float TargetCutOffRPM = 6400;         // rpm the limiter drops the engine to
    float CutOffTime = 0.1f;              // s, one limiter cut
    bool EnableTurbo = false;
    float TurboIncreaseSpeed = 3;        // 1/s, spool-up rate
    float TurboDecreaseSpeed = 10;       // 1/s, decay rate
    float TurboAdditionalTorque = 0.2f;  // extra torque share at full pressure
    bool EnableBoost = false;
    float BoostAmount = 2;             // s of boost
    float BoostAdditionalPower = 1;    // extra torque share while boosting
    float ProbabilityBackfire = 0.2f;  // 0..1, per limiter hit or up-shift
    float RPMToNextGear = 6500;        // rpm, automatic up-shift
    float RPMToPrevGearDiff = 500;     // rpm, down-shift margin below the up-shift speed

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(EngineConfig, MaxMotorTorque).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, MotorTorqueFromRpmCurve).MinCount(1).Finite(),
            ZORVAN_FIELD(EngineConfig, MaxRPM).Positive(), ZORVAN_FIELD(EngineConfig, MinRPM).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, RPMEngineToRPMWheelsFast).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, RPMEngineToRPMWheelsSlow).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, CutOffRPM).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, TargetCutOffRPM).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, CutOffTime).AtLeast(0), ZORVAN_FIELD(EngineConfig, EnableTurbo),
            ZORVAN_FIELD(EngineConfig, TurboIncreaseSpeed).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, TurboDecreaseSpeed).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, TurboAdditionalTorque).Finite(),
            ZORVAN_FIELD(EngineConfig, EnableBoost), ZORVAN_FIELD(EngineConfig, BoostAmount).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, BoostAdditionalPower).Finite(),
            ZORVAN_FIELD(EngineConfig, ProbabilityBackfire).Between(0, 1),
            ZORVAN_FIELD(EngineConfig, RPMToNextGear).AtLeast(0),
            ZORVAN_FIELD(EngineConfig, RPMToPrevGearDiff).AtLeast(0));
    }
};

}  // namespace Zorvan
