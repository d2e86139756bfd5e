#pragma once

#include "host/physics/Joint.h"
#include "host/physics/JointTypes.h"

namespace host {

// A hinge about Axis through Anchor, with optional stops, a torsion spring and a motor.
class HingeJoint final : public Joint {
public:
    bool UseLimits = false;
    JointLimits Limits;
    bool UseSpring = false;
    JointSpring Spring;
    bool UseMotor = false;
    JointMotor Motor;

    static constexpr auto Fields() {
        return std::tuple_cat(Joint::Fields(),
                              FieldList(ZORVAN_FIELD(HingeJoint, UseLimits), ZORVAN_FIELD(HingeJoint, Limits),
                                        ZORVAN_FIELD(HingeJoint, UseSpring), ZORVAN_FIELD(HingeJoint, Spring),
                                        ZORVAN_FIELD(HingeJoint, UseMotor), ZORVAN_FIELD(HingeJoint, Motor)));
    }

    explicit HingeJoint(Node& node) : Joint(node) {}

    JointKind Kind() const override { return JointKind::Hinge; }
    // Degrees about the axis from the pose at connection, positive by the left-hand rule.
    float Angle() const { return Physics() ? Physics()->Angle(0) : 0.0f; }
    // Degrees per second about the axis, relative to the connected body.
    float Velocity() const;
};

}  // namespace host
