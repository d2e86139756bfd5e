/*
 * Checks that a look-at component turns its node towards a target and writes the result as a
 * rotation local to the parent. Each case sets the two offsets, runs one frame and compares the
 * local rotation by angle.
 */
#include "camera/LookAtTransform.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/Host.h"
#include "host/math/Quaternion.h"
#include "support/TestHost.h"

namespace {

using host::Quaternion;
using host::Vector3;

struct LookCase {
    std::string name;
    Vector3 localPositionOffset;
    Vector3 rotationOffset;
    Quaternion expectedLocal;
};

class LookAtTransformFacing : public ::testing::TestWithParam<LookCase> {};

// The parent faces world +x and the target lies 10 m along it: straight ahead in the parent's axes.
TEST_P(LookAtTransformFacing, FacesTheTargetInItsParentsAxes) {
    const LookCase& k = GetParam();
    test::TestHost t;
    host::Node& parent = t.host.CreateNode("Head");
    // A turned parent tells local from world: a world rotation stored as local would be 90 degrees
    // off.
    parent.SetRotation(Quaternion::Euler(0, 90, 0));
    host::Node& eye = t.host.CreateNode("Eye", &parent);
    host::Node& target = t.host.CreateNode("Target");
    target.SetPosition({10, 0, 0});
    auto* look = eye.AddComponent<Zorvan::LookAtTransform>();
    look->TargetTransform = &target;
    look->LocalPositionOffset = k.localPositionOffset;
    look->RotationOffset = k.rotationOffset;
    t.Frame();
    EXPECT_NEAR(host::Angle(eye.LocalRotation(), k.expectedLocal), 0, 0.01f);
}

// Raising the aim by 10 m at a distance of 10 m gives atan(10 / 10) = 45 degrees, and a negative
// pitch looks up.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookAtTransformFacing,
    ::testing::Values(LookCase{"Ahead", {}, {}, Quaternion::Identity()},
                      LookCase{"RaisedByTheOffset", {0, 10, 0}, {}, Quaternion::Euler(-45, 0, 0)},
                      LookCase{"TurnedAfterFacing", {}, {0, 30, 0}, Quaternion::Euler(0, 30, 0)}),
    [](const auto& param) { return param.param.name; });

}  // namespace
