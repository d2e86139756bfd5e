#pragma once

#include <tuple>

#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

// Angle range of a hinge, degrees; Bounciness is the restitution at the stops.
struct JointLimits {
    float Min = 0;  // deg
    float Max = 0;  // deg
    float Bounciness = 0;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(JointLimits, Min), ZORVAN_FIELD(JointLimits, Max),
                         ZORVAN_FIELD(JointLimits, Bounciness));
    }
    friend bool operator==(const JointLimits&, const JointLimits&) = default;
};

// A spring-damper pulling towards TargetPosition. On a hinge: N·m/rad, N·m·s/rad and degrees; a
// wheel's suspension uses the same record in N/m, N·s/m and a share of its travel.
struct JointSpring {
    float Spring = 0;
    float Damper = 0;
    float TargetPosition = 0;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(JointSpring, Spring).AtLeast(0),
                         ZORVAN_FIELD(JointSpring, Damper).AtLeast(0),
                         ZORVAN_FIELD(JointSpring, TargetPosition).Finite());
    }
    friend bool operator==(const JointSpring&, const JointSpring&) = default;
};

// Drives a hinge towards TargetVelocity with at most Force.
struct JointMotor {
    float TargetVelocity = 0;  // deg/s
    float Force = 0;           // N·m
    bool FreeSpin = false;     // only speeds up, never brakes

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(JointMotor, TargetVelocity), ZORVAN_FIELD(JointMotor, Force),
                         ZORVAN_FIELD(JointMotor, FreeSpin));
    }
    friend bool operator==(const JointMotor&, const JointMotor&) = default;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };
ZORVAN_ENUM(ConfigurableJointMotion, Locked, Limited, Free)

// A limit of a configurable joint: metres for the linear one, degrees for the angular ones.
struct SoftJointLimit {
    float Limit = 0;
    float Bounciness = 0;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(SoftJointLimit, Limit), ZORVAN_FIELD(SoftJointLimit, Bounciness));
    }
    friend bool operator==(const SoftJointLimit&, const SoftJointLimit&) = default;
};

// With Spring > 0 the limited axes become a spring-damper towards the joint's rest pose instead
// of hard stops (N/m and N·s/m linear, N·m/rad and N·m·s/rad angular).
struct SoftJointLimitSpring {
    float Spring = 0;
    float Damper = 0;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(SoftJointLimitSpring, Spring),
                         ZORVAN_FIELD(SoftJointLimitSpring, Damper));
    }
    friend bool operator==(const SoftJointLimitSpring&, const SoftJointLimitSpring&) = default;
};

}  // namespace host
