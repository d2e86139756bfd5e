// The camera on a car driven on real wheels and Bullet.

#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraController.h"
#include "camera/CameraRig.h"
#include "host/math/Quaternion.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"

namespace camera_test {
namespace {

using host::Quaternion;
using host::Vector3;
using test::CarFixture;
using test::TestCar;
using Zorvan::CameraController;
using Zorvan::CarController;

constexpr int Second = 50;

float Heading(const host::Node& node) {
    const Vector3 f = node.Forward();
    return std::atan2(f.x, f.z) * host::Mathf::Rad2Deg;
}

// Chase, seat and a far view that keeps the world's axes, on a car that starts facing +x and drives
// a left-hand curve, then straight on.
TEST(CameraControllerScene, FollowsTheCarThroughThePresets) {
    CarFixture s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = [](CarController& car) {
                                car.Engine.MaxMotorTorque = 150;
                                car.GetNode().SetRotation(Quaternion::Euler(0, 90, 0));
                                WithSeat(0.4f)(car);
                            }});
    AuthoredPreset fixedFar = FarChase();
    fixedFar.preset.EnableRotation = false;
    Rig rig = BuildRig(
        s.t.host, {.presets = {NearChase(), SeatView(), fixedFar}, .vehicle = c.car, .configure = nullptr});
    CameraController& cam = *rig.controller;
    CarController& car = *c.car;
    s.Steps(Second);
    EXPECT_TRUE(host::Approximately(rig.pivot->Position(), c.root->TransformPoint(car.Bounds.center), 1e-4f));
    EXPECT_LT(host::Angle(rig.pivot->Rotation(), c.root->Rotation()), 1);

    c.control->acceleration = 1;
    c.control->horizontal = -0.5f;
    int slideChecks = 0;
    for (int i = 0; i < 4 * Second; ++i) {
        s.Steps(1);
        const Vector3 target = c.root->TransformPoint(car.Bounds.center);
        ASSERT_TRUE(host::Approximately(rig.pivot->Position(), target, 1e-4f)) << i;
        const Vector3 toCamera = rig.view->Position() - c.root->Position();
        ASSERT_LT(Dot(toCamera, c.root->Forward()), -4) << "behind the car, frame " << i;
        ASSERT_GT(toCamera.y, 1);
        if (car.VehicleIsGrounded && car.CurrentSpeed > 1 && std::abs(car.VelocityAngle) < 90) {
            EXPECT_NEAR(cam.TargetHorizontalRotation, 0.5f * car.VelocityAngle, 1e-4f) << i;
            slideChecks += car.VelocityAngle != 0;
        }
    }
    EXPECT_GT(slideChecks, Second);
    EXPECT_LT(Heading(*c.root), 90 - 30) << "the car turned left";
    EXPECT_LT(std::abs(Heading(*rig.pivot) - Heading(*c.root)), 10) << "the pivot turns with it";
    EXPECT_GT(car.CurrentSpeed, 5);
    EXPECT_NEAR(rig.camera->FieldOfView, 60 + 0.3f * car.CurrentSpeed, 1);

    c.control->horizontal = 0;
    cam.SetNextCamera();
    s.Steps(3 * Second);  // a soft move ends within 1e-5 m of its goal
    EXPECT_FALSE(cam.SoftMoveRoutine);
    EXPECT_TRUE(host::Approximately(rig.view->LocalPosition(), {}, 1e-4f));
    const host::Node& seat = *car.FirstPersonCameraPos;
    EXPECT_LT(Distance(rig.camera->GetNode().Position(), seat.Position()), 0.02f);
    EXPECT_LT(host::Angle(rig.pivot->Rotation(), seat.Rotation()), 2);

    cam.SetNextCamera();
    s.Steps(3 * Second);
    EXPECT_LT(host::Angle(rig.pivot->Rotation(), Quaternion::Identity()), 0.5f) << "the world's axes";
    EXPECT_TRUE(host::Approximately(rig.view->LocalPosition(), {0, 3, -10}, 1e-4f));
    EXPECT_EQ(s.t.host.GetPrefs().GetInt("CameraIndex0"), 2);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// A wall between pivot and camera on an obstacle layer: the camera sits DistanceToObstacle in front
// of it on the pivot-camera line, with no g-force offset that frame; without the wall the offset
// comes back, once, from the unobstructed pose.
TEST(CameraControllerScene, PullsInFrontOfAWallWithoutGForce) {
    constexpr int WallLayer = 8;
    CarFixture s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = nullptr});
    host::Node& wall = s.t.host.CreateNode("Wall");
    wall.SetLayer(WallLayer);
    wall.SetPosition({0, 2, -4.5f});
    auto* box = wall.AddComponent<host::BoxCollider>();
    box->Size = {10, 6, 0.2f};
    AuthoredPreset chase = NearChase();
    chase.preset.EnableGForceOffset = true;
    Rig rig =
        BuildRig(s.t.host, {.presets = {chase}, .vehicle = c.car, .configure = [](CameraController& cam) {
                                cam.ObstacleMask = 1 << WallLayer;
                            }});
    CameraController& cam = *rig.controller;

    auto expectAgainstTheWall = [&] {
        const Vector3 origin = rig.pivot->Position();
        const Vector3 dir = (rig.UnobstructedViewPosition() - origin).Normalized();
        const float toWall = (-4.4f - origin.z) / dir.z;
        const Vector3 expected = origin + dir * (toWall - cam.DistanceToObstacle);
        EXPECT_TRUE(host::Approximately(rig.view->Position(), expected, 1e-3f))
            << rig.view->Position().z << " against " << expected.z;
        EXPECT_EQ(cam.RayHit.collider.Get(), box);
    };
    s.Steps(Second);
    expectAgainstTheWall();
    cam.CarSpeedDelta = 0.5f;
    s.Steps(1);
    expectAgainstTheWall();

    s.t.host.Destroy(wall);
    s.Steps(1);
    for (float delta : {0.5f, 0.5f, -0.5f}) {
        cam.CarSpeedDelta = delta;
        s.Steps(1);
        const float multiplier =
            delta > 0 ? chase.preset.AccelerationGForceMultiplier : chase.preset.BrakeGForceMultiplier;
        EXPECT_NEAR(rig.view->LocalPosition().z, cam.LocalCameraPos.z - cam.CarSpeedDelta * multiplier,
                    1e-4f);
        EXPECT_NEAR(cam.LocalCameraPos.z, -6, 1e-5f);
    }
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// The obstacle ray starts at the car's centre, inside its own box, where Bullet now and then
// reports a hit at distance 0, depending on where in the box the ray starts. With a mask that
// names every layer, the car's included, the car never stops its own camera, while a second car
// standing between them does.
TEST(CameraControllerScene, ItsOwnCarNeverBlocksTheCameraWhateverItsLayer) {
    CarFixture s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = nullptr});
    Rig rig = BuildRig(s.t.host,
                       {.presets = {NearChase()}, .vehicle = c.car, .configure = [](CameraController& cam) {
                            cam.ObstacleMask = host::PhysicsWorld::AllLayers;
                        }});
    CameraController& cam = *rig.controller;
    s.Steps(Second);
    auto* box = c.root->GetComponent<host::BoxCollider>();
    const Vector3 centre = box->Center;
    int pulledIn = 0;
    for (int i = 0; i < 21 * 21; ++i) {
        box->Center = centre + Vector3{0, 0.02f * (i % 21 - 10), 0.05f * (i / 21 - 10)};
        s.Steps(1);
        if (!host::Approximately(rig.view->LocalPosition(), cam.LocalCameraPos, 1e-3f)) ++pulledIn;
    }
    EXPECT_EQ(pulledIn, 0) << "of 441 places of the box";
    box->Center = centre;

    host::Node& other = s.t.host.CreateNode("OtherCar");
    other.SetPosition(c.root->Position() + Vector3{0, 1, -4});
    other.AddComponent<host::RigidBody>()->IsKinematic = true;
    other.AddComponent<host::BoxCollider>()->Size = {1.8f, 1.4f, 1};
    s.Steps(1);
    EXPECT_LT(Distance(rig.view->Position(), rig.pivot->Position()), 4.0f) << "in front of the other car";
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

}  // namespace
}  // namespace camera_test
