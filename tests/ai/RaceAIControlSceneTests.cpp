/*
 * Drives cars under RaceAIControl on routes the tests lay themselves, and checks pedal, lateral
 * offset and route progress through real physics steps. A test builds a DriveScene, lays its route
 * with BuildRoute before it adds cars, and then steps the host so that the drivers wake and run.
 * Some tests write speed or settings straight into the driver after that first step; others let
 * the sedan drive for simulated seconds and judge the extremes collected on the way. The last test
 * leaves the route out and checks that the driver stays disabled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIPath.h"
#include "ai/DriveScene.h"
#include "ai/RaceAIControl.h"
#include "ai/RouteFixture.h"
#include "host/math/Mathf.h"
#include "vehicle/CarController.h"

namespace ai_test {
namespace {

using host::Vector3;
using Zorvan::RaceAIControl;

// Places waypoints 20 m apart along +z with equal zones on both sides. The end is included, so
// length 400 gives 21 points; a length that is not a multiple of 20 ends at the last multiple
// below it.
std::vector<Waypoint> Straight(float length, float zone, float limit) {
    std::vector<Waypoint> w;
    for (float z = 0; z <= length; z += 20)
        w.push_back({{0, 0, z}, zone, zone, limit});
    return w;
}

// The expected pedal follows limit / speed - 1, clamped to 1: 30/15 - 1 = 1, 30/30 - 1 = 0 and
// 30/45 - 1 = -1/3, the negative part showing up as brake.
TEST(RaceAIControlScene, PedalFollowsTheTargetSpeedOnAStraight) {
    DriveScene s;
    BuildRoute(s.Host(), Straight(400, 0, 30), false);
    RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
    s.Step();
    ASSERT_TRUE(driver.Enabled());
    struct Case {
        float speed, vertical, acceleration, brake;
    };
    for (const Case c : {Case{15, 1, 1, 0}, Case{30, 0, 0, 0}, Case{45, 1 / 3.0f, 0, 1 / 3.0f}}) {
        SCOPED_TRACE(c.speed);
        // The speed is set by hand and FixedUpdate called directly, so no physics step comes
        // between them to change it.
        driver.Car->CurrentSpeed = c.speed;
        driver.FixedUpdate();
        EXPECT_NEAR(driver.Acceleration(), c.acceleration, 1e-4f);
        EXPECT_NEAR(driver.BrakeReverse(), c.brake, 1e-4f);
        EXPECT_EQ(driver.CurrentHorizontalOffset(), 0) << "both zones 0";
    }
}

TEST(RaceAIControlScene, SedanLapsALoopedRouteUnderItsLimit) {
    DriveScene s;
    std::vector<Waypoint> oval;
    // 36 points, 10 degrees apart, on a circle of radius 60 centred at (60, 0, 0). The first is
    // the origin and the circle leaves it along +z, which matches the car's start and heading.
    for (int k = 0; k < 36; ++k) {
        const float a = 10.0f * k * host::Mathf::Deg2Rad;
        oval.push_back({{60 - 60 * std::cos(a), 0, 60 * std::sin(a)}, 1, 1, 15});
    }
    Zorvan::AIPath& route = BuildRoute(s.Host(), oval);
    RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
    float fastest = 0;
    float worst = 0;
    for (int step = 0; step < 3000; ++step) {  // 60 s
        s.Step();
        // Skips the first 5 s, so pulling away from rest does not count towards the extremes.
        if (step < 250) continue;
        fastest = std::max(fastest, driver.Car->CurrentSpeed);
        const Vector3 at = driver.GetNode().Position();
        worst = std::max(worst, std::abs(std::hypot(at.x - 60, at.z) - 60));
    }
    EXPECT_GT(driver.ProgressDistance(), 1.5f * route.Length());
    EXPECT_LT(fastest, 15 * 1.1f) << "the route's limit holds";
    EXPECT_GT(fastest, 10);
    EXPECT_LT(worst, 3) << "the car kept to the circle";
}

// A thin obstacle on layer 8 just inside the front-left ray's path: the driver moves right within
// the zone at the body-less urgency, never beyond it, and back to the line once past.
TEST(RaceAIControlScene, ObstacleInTheFrontLeftRayShiftsTheCarRightWithinTheZone) {
    DriveScene s;
    BuildRoute(s.Host(), Straight(600, 0.5f, 12), false);
    // The wall covers x from -1.4 to -1.2 and z from 15 to 85, so the car has 75 m left to return
    // to the line before the loop ends at 160.
    host::Node& kerb = s.AddWall({-1.3f, 0.5f, 50}, {0.2f, 1, 70});
    kerb.SetLayer(8);
    RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
    const float dt = s.Host().GetTime().FixedDeltaTime();
    float last = 0;
    float most = 0;
    float quickest = 0;
    for (int step = 0; step < 2000 && driver.GetNode().Position().z < 160; ++step) {
        s.Step();
        const float c = driver.CurrentHorizontalOffset();
        quickest = std::max(quickest, std::abs(c - last) / dt);
        most = std::max(most, c);
        last = c;
    }
    EXPECT_GT(driver.GetNode().Position().z, 160);
    EXPECT_FLOAT_EQ(most, 0.5f) << "up to the right zone, no further";
    EXPECT_LE(quickest, 0.2f * 3 + 1e-3f);
    EXPECT_EQ(driver.CurrentHorizontalOffset(), 0) << "back on the line once clear";
}

// Sets the node itself and then its whole subtree, so colliders on child nodes are on the layer
// too.
void SetLayerBelow(host::Node& node, int layer) {
    node.SetLayer(layer);
    for (std::size_t k = 0; k < node.ChildCount(); ++k)
        SetLayerBelow(node.GetChild(k), layer);
}

// A driver that defers wholly to the car ahead, with no room to pass, settles behind it at its
// pace instead of running into it.
TEST(RaceAIControlScene, DriverWithNoRoomFollowsASlowerCarAhead) {
    DriveScene s;
    BuildRoute(s.Host(), Straight(1000, 0, 25), false);
    RaceAIControl& slow = s.AddCar<RaceAIControl>({0, 0.3f, 30});
    RaceAIControl& follower = s.AddCar<RaceAIControl>({0, 0.3f, 0});
    SetLayerBelow(slow.GetNode(), 8);
    s.Step();
    // The route allows 25, so without deferring the follower would close the 30 m gap to a car
    // held at 10.
    slow.BaseAIConfig.MaxSpeed = 10;
    follower.RaceAIConfig.Aggressiveness = 0;
    float closest = 1e9f;
    bool sawIt = false;
    for (int step = 0; step < 1500; ++step) {  // 30 s
        s.Step();
        closest = std::min(closest, slow.GetNode().Position().z - follower.GetNode().Position().z);
        sawIt |= static_cast<bool>(follower.AheadRB);
    }
    EXPECT_TRUE(sawIt);
    EXPECT_GT(closest, 5) << "no contact: more than a car length between their centres";
    EXPECT_NEAR(follower.Car->CurrentSpeed, slow.Car->CurrentSpeed, 2);
    EXPECT_LT(follower.Car->CurrentSpeed, 12);
}

TEST(RaceAIControlScene, EndOfAnOpenRouteHoldsTheHandbrakeAndStopsCasting) {
    DriveScene s;
    BuildRoute(s.Host(), Straight(40, 0, 10), false);
    RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 40});
    s.Step(2);
    ASSERT_TRUE(driver.Finished());
    // An unchanged cast time after two more seconds shows that no new main rays were cast.
    const float cast = driver.LastMainHitsTime;
    s.Seconds(2);
    EXPECT_TRUE(driver.HandBrake());
    EXPECT_EQ(driver.Horizontal(), 0);
    EXPECT_EQ(driver.Vertical(), 0);
    EXPECT_EQ(driver.LastMainHitsTime, cast);
}

TEST(RaceAIControlScene, WithoutARouteTheRaysAreNotPlaced) {
    DriveScene s;
    RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
    s.Step(2);
    EXPECT_FALSE(driver.Enabled());
    EXPECT_EQ(driver.MainHitPoints[0], Vector3{});
}

}  // namespace
}  // namespace ai_test
