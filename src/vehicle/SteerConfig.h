#pragma once

#include "host/math/Curve.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// A car's steering and driving assists: steer range and speed, counter-steer and yaw help for
// drifting, ABS and traction control.
struct SteerConfig {
    float MaxSteerAngle = 25;      // deg, before each wheel's SteerPercent
    bool EnableSteerLimit = true;  // scale steering by SteerLimitCurve going forwards
    host::Curve SteerLimitCurve;   // steering factor over speed (m/s)
    host::Curve
        SteerChangeSpeedToVelocity;  // deg/s over |drift angle - steer angle|, turning into the travel
    host::Curve SteerChangeSpeedFromVelocity;  // deg/s over the same gap, turning away from it
    float MaxVelocityAngleForHelp = 120;       // deg of drift up to which the assists act
    float MinSpeedForHelp = 1.5f;              // m/s above which the assists act
    float HelpDriftIntensity = 0.8f;           // share of the drift angle given as counter-steer
    host::Curve HandBrakeAngularHelpCurve;     // yaw help (rad/s) over the yaw rate, handbrake and spin
    host::Curve DriftResistanceCurve;          // yaw correction (rad/s) over how fast the drift grows
    float MaxSpeedForMaxAngularHelp = 20;      // m/s where the yaw assists reach full strength
    float ABS = 0;                             // anti-lock strength, 0 = off
    float TCS = 0;                             // traction-control strength, 0 = off

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(SteerConfig, MaxSteerAngle), ZORVAN_FIELD(SteerConfig, EnableSteerLimit),
            ZORVAN_FIELD(SteerConfig, SteerLimitCurve), ZORVAN_FIELD(SteerConfig, SteerChangeSpeedToVelocity),
            ZORVAN_FIELD(SteerConfig, SteerChangeSpeedFromVelocity),
            ZORVAN_FIELD(SteerConfig, MaxVelocityAngleForHelp), ZORVAN_FIELD(SteerConfig, MinSpeedForHelp),
            ZORVAN_FIELD(SteerConfig, HelpDriftIntensity),
            ZORVAN_FIELD(SteerConfig, HandBrakeAngularHelpCurve),
            ZORVAN_FIELD(SteerConfig, DriftResistanceCurve),
            ZORVAN_FIELD(SteerConfig, MaxSpeedForMaxAngularHelp), ZORVAN_FIELD(SteerConfig, ABS),
            ZORVAN_FIELD(SteerConfig, TCS));
    }
};

}  // namespace Zorvan
