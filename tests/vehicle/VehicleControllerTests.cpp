/*
 * Puts cars and bare nodes carrying a vehicle controller into known states and checks the values
 * the controller derives from them. In the wheeled tests the car stands on scripted wheel
 * colliders, so contact is dictated rather than simulated. Velocities and contacts are written
 * first, then a step lets the controller take them in, and only then are its fields read.
 * Visibility and hourly speed are worked out when asked for, and a reset shows its effect without
 * a further step.
 */
#include "vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/JsonResources.h"
#include "foundation/RegisterFoundationComponents.h"
#include "ground/ObjectGroundEntity.h"
#include "host/math/Quaternion.h"
#include "support/CarFixture.h"

namespace vehicle_test {
namespace {

using test::BoxMesh;
using test::CarFixture;
using test::Vehicle;

using host::Quaternion;
using host::Vector3;

struct MotionCase {
    const char* name;
    float heading;        // deg, the car's yaw
    float travel;         // deg, direction of the velocity relative to the heading
    float speed;          // m/s
    float verticalSpeed;  // m/s, must not count towards the angle
    float angle;          // expected VelocityAngle (+-180 compared by magnitude)
    int direction;        // expected VehicleDirection
};

// Each MotionCase row runs as a test of its own with a new fixture, so no previous angle carries
// over from one row to the next.
class VehicleMotionTest : public ::testing::TestWithParam<MotionCase> {};

TEST_P(VehicleMotionTest, DriftAngleAndDirection) {
    const MotionCase& c = GetParam();
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.rotation = Quaternion::Euler(0, c.heading, 0), .scripted = true});
    // The velocity is turned by heading plus travel, so the angle seen from the car is travel
    // alone. With heading -70 and travel -45 the car moves along yaw -115, and the expected angle
    // is still -45.
    const Vector3 flat = Quaternion::Euler(0, c.heading + c.travel, 0) * Vector3::Forward() * c.speed;
    car.rb->SetVelocity(flat + Vector3{0, c.verticalSpeed, 0});
    s.Steps(1);

    // Speed does count the climb, unlike the angle: 8 m/s flat and 3 m/s up give sqrt(64 + 9),
    // about 8.54 m/s.
    const float expectedSpeed = std::sqrt(c.speed * c.speed + c.verticalSpeed * c.verticalSpeed);
    EXPECT_NEAR(car.vehicle->CurrentSpeed, expectedSpeed, 1e-4f);
    // Straight backwards is both 180 and -180, and rounding may land on either side, so only the
    // magnitude is compared.
    if (std::abs(c.angle) == 180)
        EXPECT_NEAR(std::abs(car.vehicle->VelocityAngle), 180, 1e-2f);
    else
        EXPECT_NEAR(car.vehicle->VelocityAngle, c.angle, 1e-2f);
    EXPECT_EQ(car.vehicle->VehicleDirection(), c.direction);

    // The angle is saved as the controller computed it, because the next step must hand exactly
    // this value on to PrevVelocityAngle.
    const float previous = car.vehicle->VelocityAngle;
    // A body at rest has no direction of travel, so the angle must fall back to 0 instead of
    // keeping the last drift.
    car.rb->SetVelocity({});
    s.Steps(1);
    EXPECT_EQ(car.vehicle->PrevVelocityAngle, previous);
    EXPECT_EQ(car.vehicle->VelocityAngle, 0) << "at rest";
    EXPECT_EQ(car.vehicle->VehicleDirection(), 0);
}

// The rows lie on both sides of the direction rule. At 0.9 m/s the direction is 0 whatever the
// angle, while at 2 m/s and more 30 and -45 degrees count as forwards and 95 and 180 as backwards.
// The row names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, VehicleMotionTest,
                         ::testing::Values(MotionCase{"DriftRight", 40, 30, 12, 0, 30, 1},
                                           MotionCase{"DriftLeftClimbing", -70, -45, 8, 3, -45, 1},
                                           MotionCase{"Reversing", 15, 180, 2, 0, 180, -1},
                                           MotionCase{"SlidingSideways", 0, 95, 5, 0, 95, -1},
                                           MotionCase{"CrawlingBackwards", 0, 180, 0.9f, 0, 180, 0},
                                           MotionCase{"CrawlingSideways", 0, 60, 0.9f, 0, 60, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(VehicleControllerTest, GroundedWhenAnyWheelTouches) {
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.scripted = true});
    s.Steps(1);
    EXPECT_FALSE(car.vehicle->VehicleIsGrounded);
    // One wheel out of four is enough. The flag is refreshed by the step, so each change of
    // contact needs one before it is read.
    car.Scripted(3).Touch(0, 0);
    s.Steps(1);
    EXPECT_TRUE(car.vehicle->VehicleIsGrounded);
    car.Scripted(3).Lift();
    s.Steps(1);
    EXPECT_FALSE(car.vehicle->VehicleIsGrounded);
}

TEST(VehicleControllerTest, SpeedInHourFollowsTheMeasurementSystem) {
    for (auto [system, expected] : {std::pair{"KM", 36.0f}, std::pair{"Mile", 22.369363f}}) {
        // Each system gets its own fixture and assets, so the second pass cannot see settings left
        // by the first.
        CarFixture s(false);
        test::TempAssets assets;
        // The raw string stops inside the quoted value and the last piece closes it, giving for
        // example {"GameSettings": {"EnumMeasurementSystem": "KM"}}.
        assets.Write("Settings.json",
                     std::string(R"({"GameSettings": {"EnumMeasurementSystem": ")") + system + "\"}}");
        Zorvan::RegisterFoundationComponents(s.t.Registry());
        engine::JsonResources::Install(s.t.host, assets.Root());
        Vehicle car = s.BuildVehicle({.scripted = true});
        // The speed is set by hand and no step follows, since a step would overwrite it from the
        // resting body. 10 m/s is 36 km/h or about 22.37 mph.
        car.vehicle->CurrentSpeed = 10;
        EXPECT_NEAR(car.vehicle->SpeedInHour(), expected, 1e-4f) << system;
        EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
    }
}

// The box is measured in the vehicle's own axes whatever its heading, its centre is kept in local
// coordinates, and the largest renderer stands for the vehicle's visibility.
TEST(VehicleControllerTest, BoundsOfARotatedVehicle) {
    CarFixture s(false);
    const Quaternion rotation = Quaternion::Euler(10, 90, 0);
    Vehicle car;
    {
        // The batch has to enclose the spoiler and the hidden node as well: the controller
        // measures its renderers on waking, and parts added after that would be missing from the
        // box.
        host::Host::AwakeBatch batch(s.t.host);
        car = s.BuildVehicle({.position = {10, 2, 5}, .rotation = rotation, .scripted = true});
        host::Node& spoiler = s.t.host.CreateNode("Spoiler", car.root);
        spoiler.SetLocalPosition({0, 0.5f, -2});
        spoiler.AddComponent<host::MeshRenderer>()->SetSharedMesh(BoxMesh({}, {1.6f, 0.2f, 0.4f}));
        host::Node& hidden = s.t.host.CreateNode("Hidden", car.root);
        // If the inactive cube were counted, the box would reach from z -15 to 35 and Size would
        // be 50, so a mistake here cannot hide in the tolerance.
        hidden.AddComponent<host::MeshRenderer>()->SetSharedMesh(BoxMesh({0, 0, 10}, {50, 50, 50}));
        hidden.SetActive(false);
    }
    const host::Bounds& b = car.vehicle->Bounds;
    // Body: x -0.9..0.9, y 0.15..0.65, z -2..2; spoiler: y 0.4..0.6, z -2.2..-1.8.
    EXPECT_TRUE(host::Approximately(b.Size(), Vector3{1.8f, 0.5f, 4.2f}, 1e-4f))
        << b.Size().x << " " << b.Size().y << " " << b.Size().z;
    // The centre is the middle of the joined extents: z (2 - 2.2) / 2 = -0.1 and y (0.15 + 0.65) /
    // 2 = 0.4. Neither the position (10, 2, 5) nor the rotation shows in it.
    EXPECT_TRUE(host::Approximately(b.center, Vector3{0, 0.4f, -0.1f}, 1e-4f))
        << b.center.x << " " << b.center.y << " " << b.center.z;
    // Size is the longest edge of the box, here the z extent from -2.2 to 2.
    EXPECT_NEAR(car.vehicle->Size, 4.2f, 1e-4f);
    ASSERT_EQ(car.vehicle->BaseViews.size(), 1u);
    EXPECT_EQ(car.vehicle->BaseViews[0].Get(), car.body);
    EXPECT_LT(host::Angle(car.root->Rotation(), rotation), 1e-3f) << "rotation restored";
    EXPECT_TRUE(host::Approximately(car.rb->CenterOfMass(), Vector3{0, 0.1f, 0}));
}

TEST(VehicleControllerTest, AuthoredBaseViewsAreKept) {
    CarFixture s(false);
    Vehicle car;
    host::MeshRenderer* spoiler = nullptr;
    {
        host::Host::AwakeBatch batch(s.t.host);
        car = s.BuildVehicle({.scripted = true});
        host::Node& n = s.t.host.CreateNode("Spoiler", car.root);
        spoiler = n.AddComponent<host::MeshRenderer>();
        spoiler->SetSharedMesh(BoxMesh({}, {1, 1, 1}));
        // The list must be filled while the batch is open, before the controller wakes and would
        // choose for itself. The body is larger than this 1 m cube, so keeping the cube shows that
        // the choice by size is skipped for a filled list.
        car.vehicle->BaseViews = {spoiler};
    }
    ASSERT_EQ(car.vehicle->BaseViews.size(), 1u);
    EXPECT_EQ(car.vehicle->BaseViews[0].Get(), spoiler);
}

TEST(VehicleControllerTest, VisibilityIsRescannedAtMostEveryHalfSecond) {
    CarFixture s(false);
    // No wheels: only the queries below scan.
    host::Node& n = s.t.host.CreateNode("Cart");
    n.AddComponent<host::RigidBody>();
    auto* view = n.AddComponent<host::MeshRenderer>();
    view->SetSharedMesh(BoxMesh({}, {1, 1, 1}));
    auto* vehicle = n.AddComponent<Zorvan::VehicleController>();
    // Steps until the clock reaches the given time. The small margin keeps rounding in the summed
    // frame times from adding one frame too many.
    auto at = [&](float time) {
        while (s.t.host.GetTime().Now() < time - 1e-4f)
            s.Steps(1);
    };
    view->MarkVisibility(true);
    at(0.3f);
    EXPECT_FALSE(vehicle->VehicleIsVisible()) << "nothing is scanned in the first 0.5 s";
    at(0.6f);
    EXPECT_TRUE(vehicle->VehicleIsVisible());
    // The time stored is that of the query that scanned, 0.6, and not the 0.5 at which scanning
    // became possible. The next scan is therefore due after 1.1.
    EXPECT_NEAR(vehicle->LastCheckVisibleTime(), 0.6f, 1e-4f);
    view->MarkVisibility(false);
    at(1.0f);
    EXPECT_TRUE(vehicle->VehicleIsVisible()) << "cached until 0.5 s after the last scan";
    // At 1.0 only 0.4 s had passed since the scan, at 1.2 it is 0.6 s, so this query scans again
    // and sees the hidden view.
    at(1.2f);
    EXPECT_FALSE(vehicle->VehicleIsVisible());
    EXPECT_NEAR(vehicle->LastCheckVisibleTime(), 1.2f, 1e-4f);
}

TEST(VehicleControllerTest, VehicleWithoutRendererOrBodyCarriesOn) {
    CarFixture s(false);
    host::Node& n = s.t.host.CreateNode("Bare");
    auto* vehicle = n.AddComponent<Zorvan::VehicleController>();
    // No batch is open, so the controller has woken by the time AddComponent returns. Both
    // complaints are there already, the missing body first.
    EXPECT_EQ(s.t.Errors(), (std::vector<std::string>{"[Bare] VehicleController without RigidBody",
                                                      "[Bare] VehicleController without an active "
                                                      "MeshRenderer: no bounds"}));
    s.Steps(3);
    // Without a body the reset still has to lift the node itself, by 2 m from the origin.
    vehicle->ResetVehicle();
    EXPECT_EQ(vehicle->CurrentSpeed, 0);
    EXPECT_FALSE(vehicle->VehicleIsVisible());
    EXPECT_TRUE(host::Approximately(n.Position(), Vector3{0, 2, 0}));
}

TEST(VehicleControllerTest, ResetClearsEveryWheelsSlipsAndSurface) {
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.scripted = true});
    host::Node& grass = s.t.host.CreateNode("Grass");
    auto* grassCollider = grass.AddComponent<host::BoxCollider>();
    auto* entity = grass.AddComponent<Zorvan::ObjectGroundEntity>();
    // Half the default stiffness of 1, so that a wheel still holding the grass surface after the
    // reset would be noticed.
    entity->GroundConfig.WheelStiffness = 0.5f;
    for (int i = 0; i < 4; ++i)
        car.Scripted(i).Touch(0.9f, 0.6f, grassCollider);
    s.Steps(2);
    // The reset proves nothing unless the wheels really stood on the grass beforehand.
    ASSERT_EQ(car.wheels[0]->CurrentGroundConfig(), &entity->GroundConfig);

    int raised = 0;
    host::Subscription sub = car.vehicle->ResetVehicleAction.Subscribe([&] { ++raised; });
    // No step may come between the reset and the checks: the colliders still report the contact,
    // and the wheels would pick up its slips and surface again.
    car.vehicle->ResetVehicle();
    EXPECT_EQ(raised, 1);
    for (Zorvan::Wheel* w : car.wheels) {
        EXPECT_EQ(w->CurrentForwardSlip(), 0);
        EXPECT_EQ(w->CurrentSidewaysSlip(), 0);
        EXPECT_EQ(w->SlipNormalized(), 0);
        EXPECT_EQ(w->CurrentGroundConfig(), s.DefaultConfig());
        EXPECT_EQ(w->GroundStiffness(), 1);
    }
}

}  // namespace
}  // namespace vehicle_test
