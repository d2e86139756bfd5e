#include <gtest/gtest.h>

#include <vector>

#include "ai/AIPath.h"
#include "ai/DriveScene.h"
#include "ai/RaceAIControl.h"
#include "ai/RouteFixture.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/RigidBody.h"
#include "vehicle/CarController.h"

namespace ai_test {
namespace {

using host::Vector3;
using Zorvan::RaceAIControl;

// A straight open route along +z with 2 m of room on the left and 3 m on the right, limit 30.
std::vector<Waypoint> Lane() {
    std::vector<Waypoint> w;
    for (float z = 0; z <= 400; z += 20)
        w.push_back({{0, 0, z}, 2, 3, 30});
    return w;
}

// With the default settings, the speed wish from the look angle: it falls to MinSpeed (6) at 30
// degrees, rises again to the limit (30) at 60; at 24 m/s the pedal shows the wish (18 -> -0.25,
// 30 -> +0.25).
TEST(RaceAIDecisionScene, LookAngleSetsTheSpeedWish) {
    struct Case {
        float yaw, vertical;
    };
    for (const Case c :
         {Case{0, 0.25f}, Case{15, -0.25f}, Case{45, -0.25f}, Case{60, 0.25f}, Case{90, 0.25f}}) {
        SCOPED_TRACE(c.yaw);
        DriveScene s;
        BuildRoute(s.Host(), Lane(), false);
        RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0}, c.yaw);
        s.Step();
        driver.BaseAIConfig = {};
        driver.Car->CurrentSpeed = 24;
        driver.LastMainHitsTime = driver.LastAdditionalHitsTime = driver.GetTime().Now();
        driver.FixedUpdate();
        const float vertical = driver.Acceleration() - driver.BrakeReverse();
        EXPECT_NEAR(vertical, c.vertical, 0.02f);
    }
}

// Default settings; a body 10 m ahead moving at 10 m/s with a wish of 30 and aggressiveness 0.5: the driver's
// wish is 20 + 0.533 * 10 = 25.33, so at 20 m/s the pedal is 0.267; wholly aggressive, it ignores it.
TEST(RaceAIDecisionScene, CarAheadBlendsTheWishByAggressiveness) {
    struct Case {
        float aggressiveness, vertical;
    };
    for (const Case c :
         {Case{0.5f, 25.333f / 20 - 1}, Case{1, 0.5f}, Case{0, (10 + 8 / 15.0f * 20) / 20 - 1}}) {
        SCOPED_TRACE(c.aggressiveness);
        DriveScene s;
        BuildRoute(s.Host(), Lane(), false);
        host::Node& other = s.Host().CreateNode("Ahead");
        other.SetPosition({0, 0.5f, 300});
        auto* body = other.AddComponent<host::RigidBody>();
        other.AddComponent<host::BoxCollider>();
        RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
        s.Step();
        body->SetVelocity({0, 0, 10});
        driver.BaseAIConfig = {};
        driver.RaceAIConfig = {};
        driver.RaceAIConfig.Aggressiveness = c.aggressiveness;
        driver.AheadRB = body;
        driver.DistanceToAheadCollider = 10;
        driver.Car->CurrentSpeed = 20;
        driver.LastMainHitsTime = driver.LastAdditionalHitsTime = driver.GetTime().Now();
        driver.FixedUpdate();
        EXPECT_NEAR(driver.Acceleration() - driver.BrakeReverse(), c.vertical, 0.01f);
    }
}

// A car half a metre ahead of the nose is still seen by the centre ray, whose distances count from
// a metre ahead of the nose (so this one reads -0.5): the driver follows it rather than pushing it.
TEST(RaceAIDecisionScene, CarJustAheadIsSeenByTheCentreRay) {
    DriveScene s;
    BuildRoute(s.Host(), Lane(), false);
    RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
    s.Step();
    const float nose = driver.Car->Bounds.Size().z / 2;
    host::Node& ahead = s.Host().CreateNode("Ahead");
    ahead.SetLayer(8);
    ahead.SetPosition(driver.GetNode().TransformPoint({0, 0.5f, nose + 0.5f + 1}));
    ahead.AddComponent<host::RigidBody>()->IsKinematic = true;
    ahead.AddComponent<host::BoxCollider>()->Size = {0.6f, 1, 2};
    s.Step();
    driver.LastMainHitsTime = -1e9f;
    driver.FixedUpdate();
    EXPECT_TRUE(driver.AheadRB);
    EXPECT_NEAR(driver.DistanceToAheadCollider, -0.5f, 0.1f);
}

// Which way the driver moves for each pattern of ray hits (hits set by hand, no casts): towards
// the right zone (+3) or the left one (-2), at 0.2 * 3 m/s for a body-less obstacle; with nothing
// ahead it goes back to the line only when the rear ray on that side is clear.
TEST(RaceAIDecisionScene, RayHitsPickTheSideToMoveTo) {
    struct Case {
        const char* name;
        bool left, right, centre;
        float leftDistance, rightDistance;
        float start;      // offset reached first (by a front-left hit), m
        bool rearLeft;    // the rear-left ray hits
        float direction;  // sign of the move, 0 = stays
    };
    const Case cases[] = {
        {"front-left only", true, false, false, 5, 0, 0, false, +1},
        {"front-right only", false, true, false, 0, 5, 0, false, -1},
        {"both, left nearer", true, true, false, 4, 6, 0, false, +1},
        {"both, right nearer", true, true, false, 6, 4, 0, false, -1},
        {"both, equal", true, true, false, 5, 5, 0, false, -1},
        {"centre, offset right", false, false, true, 0, 0, 1, false, +1},
        {"centre, on the line", false, false, true, 0, 0, 0, false, -1},
        {"clear, rear-left clear", false, false, false, 0, 0, 1, false, -1},
        {"clear, rear-left blocked", false, false, false, 0, 0, 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveScene s;
        BuildRoute(s.Host(), Lane(), false);
        host::Node& thing = s.Host().CreateNode("Thing");
        thing.SetPosition({50, 0, 50});
        auto* collider = thing.AddComponent<host::BoxCollider>();
        RaceAIControl& driver = s.AddCar<RaceAIControl>({0, 0.3f, 0});
        s.Step();
        const float dt = driver.GetTime().FixedDeltaTime();
        auto hit = [&](bool on, float distance) {
            host::RaycastHit h;
            if (on) {
                h.collider = collider;
                h.distance = distance;
            }
            return h;
        };
        auto step = [&] {
            driver.Car->CurrentSpeed = 10;
            driver.LastMainHitsTime = driver.LastAdditionalHitsTime = driver.GetTime().Now();
            driver.FixedUpdate();
        };
        // Move out to the starting offset with a front-left obstacle.
        driver.MainHits = {hit(true, 5), hit(false, 0), hit(false, 0)};
        while (driver.CurrentHorizontalOffset() < c.start)
            step();
        const float before = driver.CurrentHorizontalOffset();
        driver.MainHits = {hit(c.left, c.leftDistance), hit(c.right, c.rightDistance), hit(c.centre, 5)};
        driver.AdditionalHits = {hit(c.rearLeft, 5), hit(false, 0)};
        driver.AheadRB = nullptr;
        step();
        EXPECT_NEAR(driver.CurrentHorizontalOffset() - before, c.direction * 0.2f * 3 * dt, 1e-5f);
    }
}

}  // namespace
}  // namespace ai_test
