/*
 * Checks how a camera preset gets its pose: Init reads local positions and rotations from marker
 * nodes, and the getters blend between the small and the large pose by vehicle size. The first
 * test goes through Init and a frame; the later ones write the captured poses straight into the
 * preset, so they test the blend alone. A first-person preset answers with the zero pose whatever
 * it holds.
 */
#include "camera/CameraPreset.h"

#include <gtest/gtest.h>

#include <string>

#include "host/core/Host.h"
#include "host/math/Quaternion.h"
#include "support/TestHost.h"

namespace {

using host::Quaternion;
using host::Vector3;
using Zorvan::CameraPreset;

constexpr float Eps = 1e-5f;

host::Node& Marker(test::TestHost& t, const Vector3& position, float pitch) {
    host::Node& node = t.host.CreateNode("Marker");
    node.SetLocalPosition(position);
    node.SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
    return node;
}

// The markers' poses are captured once and the markers go at the end of the frame; a missing
// large marker means one pose for every size, and a seat view keeps nothing.
TEST(CameraPreset, InitCapturesTheMarkersAndRemovesThem) {
    test::TestHost t;
    CameraPreset both;
    both.MinCameraLocalPosition = &Marker(t, {0, 2, -6}, 10);
    both.MaxCameraLocalPosition = &Marker(t, {0, 6, -20}, 20);
    CameraPreset smallOnly;
    smallOnly.MinCameraLocalPosition = &Marker(t, {1, 2, -5}, 5);
    CameraPreset seat;
    seat.IsFirstPerson = true;
    seat.MinCameraLocalPosition = &Marker(t, {0, 9, 9}, 30);

    both.Init();
    smallOnly.Init();
    seat.Init();
    // The frame has to end before the marker fields are checked, since the nodes are removed only
    // then.
    t.Frame();

    EXPECT_EQ(both.GetMinLocalPosition, Vector3(0, 2, -6));
    EXPECT_EQ(both.GetMaxLocalPosition, Vector3(0, 6, -20));
    EXPECT_NEAR(host::Angle(both.GetMaxLocalRotation, Quaternion::Euler(20, 0, 0)), 0, 1e-3f);
    EXPECT_EQ(smallOnly.GetMaxLocalPosition, Vector3(1, 2, -5));
    // With no large marker the small pose stands for both ends, so the two rotations must match
    // exactly and not just within a tolerance.
    EXPECT_EQ(smallOnly.GetMaxLocalRotation, smallOnly.GetMinLocalRotation);
    EXPECT_EQ(seat.GetMinLocalPosition, Vector3());
    EXPECT_EQ(seat.GetMinLocalRotation, Quaternion::Identity());
    for (const CameraPreset* p : {&both, &smallOnly, &seat}) {
        EXPECT_FALSE(p->MinCameraLocalPosition) << p->PresetName;
        EXPECT_FALSE(p->MaxCameraLocalPosition);
    }
}

struct SizeCase {
    std::string name;
    float size;
    float fraction;  // of the way from the small pose to the large one
};

class CameraPresetSize : public ::testing::TestWithParam<SizeCase> {};

// At size 22.5 the fraction is (22.5 - 5) / (40 - 5) = 0.5, which gives y = 5.5, z = -20 and a
// pitch of 20 degrees.
TEST_P(CameraPresetSize, PoseBlendsBetweenTheSmallAndTheLargeVehicle) {
    const SizeCase& c = GetParam();
    CameraPreset chase;  // sizes 5..40
    chase.GetMinLocalPosition = {0, 2, -6};
    chase.GetMaxLocalPosition = {0, 9, -34};
    chase.GetMinLocalRotation = Quaternion::Euler(10, 0, 0);
    chase.GetMaxLocalRotation = Quaternion::Euler(30, 0, 0);
    const Vector3 position = chase.GetLocalPosition(c.size);
    EXPECT_NEAR(position.y, 2 + 7 * c.fraction, Eps);
    EXPECT_NEAR(position.z, -6 - 28 * c.fraction, Eps);
    EXPECT_NEAR(host::Angle(chase.GetLocalRotation(c.size), Quaternion::Euler(10 + 20 * c.fraction, 0, 0)), 0,
                0.5f);

    // Copied after the poses are set, so the seat still holds the chase poses and the first-person
    // flag has to win over them.
    CameraPreset seat = chase;
    seat.IsFirstPerson = true;
    EXPECT_EQ(seat.GetLocalPosition(c.size), Vector3());
    EXPECT_EQ(seat.GetLocalRotation(c.size), Quaternion::Identity());
}

// Sizes outside 5..40 hold the nearer end: unclamped, 75 would give a fraction of 2 and y = 16
// instead of 9.
INSTANTIATE_TEST_SUITE_P(Sizes, CameraPresetSize,
                         ::testing::Values(SizeCase{"NoCar", 0, 0}, SizeCase{"SmallLimit", 5, 0},
                                           SizeCase{"Middle", 22.5f, 0.5f}, SizeCase{"LargeLimit", 40, 1},
                                           SizeCase{"Longer", 75, 1}),
                         [](const auto& param) { return param.param.name; });

TEST(CameraPreset, EqualSizeLimitsTakeTheSmallPose) {
    CameraPreset chase;
    chase.MinTargetVehicleSize = chase.MaxTargetVehicleSize = 10;
    chase.GetMinLocalPosition = {0, 2, -6};
    chase.GetMaxLocalPosition = {0, 9, -34};
    // Equal limits leave a range of zero to divide by, so sizes below, at and above the limit are
    // all tried.
    for (float size : {0.0f, 10.0f, 50.0f})
        EXPECT_EQ(chase.GetLocalPosition(size), Vector3(0, 2, -6)) << size;
}

}  // namespace
