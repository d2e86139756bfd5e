#pragma once

#include "host/physics/Joint.h"
#include "host/physics/JointTypes.h"

namespace host {

// Six degrees of freedom, each locked, limited or free, in the joint frame: x along Axis, y along
// SecondaryAxis (made perpendicular), z = Cross(x, y). Linear limits are ±LinearLimit.Limit on
// every limited axis; angular x runs from LowAngularXLimit to HighAngularXLimit, y and z within
// ±their limit.
class ConfigurableJoint final : public Joint {
public:
    Vector3 SecondaryAxis{0, 1, 0};
    ConfigurableJointMotion XMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion YMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion ZMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion AngularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion AngularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion AngularZMotion = ConfigurableJointMotion::Free;
    SoftJointLimit LinearLimit;
    SoftJointLimitSpring LinearLimitSpring;
    SoftJointLimit LowAngularXLimit;
    SoftJointLimit HighAngularXLimit;
    SoftJointLimit AngularYLimit;
    SoftJointLimit AngularZLimit;
    SoftJointLimitSpring AngularXLimitSpring;
    SoftJointLimitSpring AngularYZLimitSpring;

    static constexpr auto Fields() {
        using C = ConfigurableJoint;
        return std::tuple_cat(
            Joint::Fields(),
            FieldList(ZORVAN_FIELD(C, SecondaryAxis), ZORVAN_FIELD(C, XMotion), ZORVAN_FIELD(C, YMotion),
                      ZORVAN_FIELD(C, ZMotion), ZORVAN_FIELD(C, AngularXMotion),
                      ZORVAN_FIELD(C, AngularYMotion), ZORVAN_FIELD(C, AngularZMotion),
                      ZORVAN_FIELD(C, LinearLimit), ZORVAN_FIELD(C, LinearLimitSpring),
                      ZORVAN_FIELD(C, LowAngularXLimit), ZORVAN_FIELD(C, HighAngularXLimit),
                      ZORVAN_FIELD(C, AngularYLimit), ZORVAN_FIELD(C, AngularZLimit),
                      ZORVAN_FIELD(C, AngularXLimitSpring), ZORVAN_FIELD(C, AngularYZLimitSpring)));
    }

    explicit ConfigurableJoint(Node& node) : Joint(node) {}

    JointKind Kind() const override { return JointKind::Configurable; }
};

}  // namespace host
