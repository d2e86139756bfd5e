#pragma once

#include "host/math/Vector3.h"
#include "host/physics/JointTypes.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// The settings a trailer's coupling joint is built with.
struct ConfigurableJointConfig {
    using Motion = host::ConfigurableJointMotion;

    host::Vector3 Axis{0, 1, 0};  // the joint's primary axis, trailer space
    Motion XMotion = Motion::Locked;
    Motion YMotion = Motion::Limited;
    Motion ZMotion = Motion::Locked;
    Motion AngularXMotion = Motion::Limited;
    Motion AngularYMotion = Motion::Limited;
    Motion AngularZMotion = Motion::Limited;
    float HighAngularXLimit = 100;  // deg
    float LowAngularXLimit = -100;  // deg
    float AngularYLimit = 20;       // deg
    float AngularZLimit = 13;       // deg
    float BrakeForce = 5000000;     // N that breaks the coupling
    float BreakTorque = 5000000;    // N·m that breaks the coupling

    static constexpr auto Fields() {
        using C = ConfigurableJointConfig;
        return host::FieldList(
            ZORVAN_FIELD(C, Axis).Finite(), ZORVAN_FIELD(C, XMotion), ZORVAN_FIELD(C, YMotion),
            ZORVAN_FIELD(C, ZMotion), ZORVAN_FIELD(C, AngularXMotion), ZORVAN_FIELD(C, AngularYMotion),
            ZORVAN_FIELD(C, AngularZMotion), ZORVAN_FIELD(C, HighAngularXLimit).Finite(),
            ZORVAN_FIELD(C, LowAngularXLimit).Finite(), ZORVAN_FIELD(C, AngularYLimit).Finite(),
            ZORVAN_FIELD(C, AngularZLimit).Finite(), ZORVAN_FIELD(C, BrakeForce).AtLeast(0),
            ZORVAN_FIELD(C, BreakTorque).AtLeast(0));
    }
};

}  // namespace Zorvan
