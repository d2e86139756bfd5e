#pragma once

#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// One way a loose part can hang from its vehicle.
struct PartJoint {
    host::Vector3 hingeAnchor;  // part-local, m
    host::Vector3 hingeAxis{1, 0, 0};
    bool useLimits = false;
    float minLimit = 0;  // deg
    float maxLimit = 0;  // deg
    float bounciness = 0;
    bool useSpring = false;
    float springTargetPosition = 0;  // deg
    float springForce = 0;
    float springDamper = 0;
    bool UseDetachSpeed = false;
    float springTargetPositionMaxSpeed = 0;  // deg, while the vehicle moves in the part's direction
    float springForceMaxSpeed = 0;
    float maxDetachSpeed = 0;  // m/s
    int carDirection = 1;      // +1 forward, -1 backward
    float DetachTime = 0;      // s above maxDetachSpeed before the part tears off

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(PartJoint, hingeAnchor).Finite(), ZORVAN_FIELD(PartJoint, hingeAxis).Finite(),
            ZORVAN_FIELD(PartJoint, useLimits), ZORVAN_FIELD(PartJoint, minLimit).Finite(),
            ZORVAN_FIELD(PartJoint, maxLimit).Finite(), ZORVAN_FIELD(PartJoint, bounciness).Between(0, 1),
            ZORVAN_FIELD(PartJoint, useSpring), ZORVAN_FIELD(PartJoint, springTargetPosition).Finite(),
            ZORVAN_FIELD(PartJoint, springForce).AtLeast(0), ZORVAN_FIELD(PartJoint, springDamper).AtLeast(0),
            ZORVAN_FIELD(PartJoint, UseDetachSpeed),
            ZORVAN_FIELD(PartJoint, springTargetPositionMaxSpeed).Finite(),
            ZORVAN_FIELD(PartJoint, springForceMaxSpeed).AtLeast(0),
            ZORVAN_FIELD(PartJoint, maxDetachSpeed).AtLeast(0),
            ZORVAN_FIELD(PartJoint, carDirection).Between(-1, 1),
            ZORVAN_FIELD(PartJoint, DetachTime).AtLeast(0));
    }
    friend bool operator==(const PartJoint&, const PartJoint&) = default;
};

}  // namespace Zorvan
