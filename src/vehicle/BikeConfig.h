#pragma once

#include "host/math/Curve.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// A motorbike's lean, weight shift, air control, crash and reverse tuning.
struct BikeConfig {
    host::Curve SpeedRollAngle;                 // deg of lean against speed (m/s) x normalised steer
    host::Curve RollAngualrLimit;               // largest roll rate (rad/s) against |lean error| (deg)
    float MaxHeightDiffWheelsForChangeCom = 1;  // m of wheel height difference that undoes the shift
    float MaxPitchAngularInAir = 0.02f;         // rad/s added per step in the air per unit of pitch
    float MaxYawAngularInAir = 0.02f;           // rad/s added per step, front wheel off the ground
    float MaxReverseSpeedForCrash = 5;          // m/s backwards on the ground that is a crash
    float MaxSqrGForceForCrash = 100;           // (m/s)² of velocity change in one step that is a crash
    float TargetReverseSpeed = 3;               // m/s backwards at full reverse

    static constexpr auto Fields() {
        using C = BikeConfig;
        return host::FieldList(
            ZORVAN_FIELD(C, SpeedRollAngle).Finite(), ZORVAN_FIELD(C, RollAngualrLimit).Finite(),
            ZORVAN_FIELD(C, MaxHeightDiffWheelsForChangeCom).Positive(),
            ZORVAN_FIELD(C, MaxPitchAngularInAir).Finite(), ZORVAN_FIELD(C, MaxYawAngularInAir).Finite(),
            ZORVAN_FIELD(C, MaxReverseSpeedForCrash).AtLeast(0),
            ZORVAN_FIELD(C, MaxSqrGForceForCrash).AtLeast(0), ZORVAN_FIELD(C, TargetReverseSpeed).AtLeast(0));
    }
};

}  // namespace Zorvan
