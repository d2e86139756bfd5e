/*
 * Runs AI-driven cars through small simulated scenes and checks what they do step by step. Each
 * test makes its own DriveScene, so nothing carries over between tests; it then lays a route or
 * loads settings, adds cars and advances the scene in fixed steps of 0.02 s. Changes to a driver,
 * its route or its settings go in before the first step, since that step starts the driver with
 * them. The longer tests sample the driver after each step and judge the whole run at the end,
 * with fatal assertions where later checks would mean nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIConfigAsset.h"
#include "ai/DriveScene.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RaceAIControl.h"
#include "ai/RouteFixture.h"
#include "host/core/Log.h"
#include "host/math/Mathf.h"
#include "host/physics/BoxCollider.h"
#include "support/TestHost.h"
#include "vehicle/CarController.h"

namespace ai_test {
namespace {

using host::Vector3;

// A flat oval driven clockwise: 100 m straights at x = 0 (heading +z) and x = 80, joined by
// half circles of 40 m radius; a waypoint every 10 m on the straights and every 15 degrees round.
std::vector<Waypoint> Oval(float limit = 20) {
    std::vector<Waypoint> w;
    // Twelve waypoints, 15 degrees apart with the angle falling, which is clockwise seen from
    // above. The last lies at 165 degrees of the half circle, because the point at 180 is the
    // first waypoint of the next straight: from 180 degrees round {40, 0, 100} the arc opens at
    // {0, 0, 100}, passes {40, 0, 140} and leaves {80, 0, 100} to the far straight, so no waypoint
    // is doubled.
    auto arc = [&](Vector3 centre, float fromDeg) {
        for (int k = 0; k < 12; ++k) {
            const float a = (fromDeg - 15.0f * k) * host::Mathf::Deg2Rad;
            w.push_back({centre + Vector3{std::cos(a), 0, std::sin(a)} * 40.0f, 2, 2, limit});
        }
    };
    for (int k = 0; k < 10; ++k)
        w.push_back({{0, 0, 10.0f * k}, 2, 2, limit});
    arc({40, 0, 100}, 180);
    for (int k = 0; k < 10; ++k)
        w.push_back({{80, 0, 100 - 10.0f * k}, 2, 2, limit});
    arc({40, 0, 0}, 0);
    return w;
}

// Height is left out because the car's node rides above a route laid at y = 0, and that gap is no
// driving error.
float FlatDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

TEST(AIDriverScene, SedanFollowsALoopedRouteAndKeepsItsProgress) {
    DriveScene s;
    Zorvan::AIPath& route = BuildRoute(s.Host(), Oval());
    FollowDriver& driver = s.AddCar({0, 0.3f, 0});
    s.Step();
    ASSERT_TRUE(driver.Enabled());
    ASSERT_EQ(driver.Car->CarControl(), &driver);
    EXPECT_EQ(driver.AIPath.Get(), &route) << "the scene's first route when none is named";
    EXPECT_NEAR(driver.ProgressDistance(), 0, 0.5f);

    float last = driver.ProgressDistance();
    float worst = 0;
    float fastest = 0;
    for (int step = 0; step < 2500; ++step) {  // 50 s
        s.Step();
        // Progress has to keep counting past the end of a lap instead of wrapping to 0, or this
        // would fail at the start line and the lap check below could not hold.
        ASSERT_GE(driver.ProgressDistance(), last) << "progress never moves back";
        last = driver.ProgressDistance();
        fastest = std::max(fastest, driver.Car->CurrentSpeed);
        // Leaves the first 5 s, when the car pulls away from rest, out of the worst distance from
        // the line.
        if (step > 250)
            worst =
                std::max(worst, FlatDistance(driver.GetNode().Position(), driver.ProgressPoint().Position));
    }
    // A lap is about 450 m, two 100 m straights and two half circles of about 125 m, so passing it
    // in 50 s takes an average of some 9 m/s.
    EXPECT_GT(driver.ProgressDistance(), route.Length()) << "more than one lap";
    EXPECT_LT(driver.ProgressDistance(), 2 * route.Length());
    EXPECT_LT(worst, 4) << "the car kept to the route line";
    EXPECT_GT(fastest, 8);
    EXPECT_FALSE(driver.Finished());
    EXPECT_EQ(driver.SpeedLimit, 20);
    EXPECT_EQ(driver.Pitch(), 0);
    EXPECT_FALSE(driver.HandBrake());
    EXPECT_FALSE(driver.Reverse);
}

TEST(AIDriverScene, StartPositionIsTheNearestPointOfTheRoute) {
    struct Case {
        const char* name;
        std::vector<Waypoint> route;
        bool looped;
        Vector3 car;
        float progress;
        bool finished;
    };
    const std::vector<Waypoint> line = {{{0, 0, 0}}, {{0, 0, 50}}, {{0, 0, 100}}};
    // The far-straight case expects the distance along the loop: 100 m of first straight, 40 * PI
    // = 125.7 m of half circle, then 40 m from z = 100 down to z = 60, about 265.7 m. Its car
    // stands at x = 83, 3 m off the line, so the position has to be projected onto the route.
    const std::vector<Case> cases = {
        {"30 m along a loop", Oval(), true, {0, 0.3f, 30}, 30, false},
        {"beside the loop's far straight",
         Oval(),
         true,
         {83, 0.3f, 60},
         100 + 40 * host::Mathf::PI + 40,
         false},
        {"at the end of an open route", line, false, {0, 0.3f, 100}, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveScene s;
        Zorvan::AIPath& route = BuildRoute(s.Host(), c.route, c.looped);
        FollowDriver& driver = s.AddCar(c.car);
        s.Step();
        // Chords are a little shorter than the arcs they cut, so the loop's distances are too.
        EXPECT_NEAR(driver.ProgressDistance(), c.progress, c.looped ? 2.0f : 0.5f);
        EXPECT_EQ(driver.Finished(), c.finished);
        if (c.finished) {
            EXPECT_GE(driver.ProgressDistance(), route.Length());
        }
    }
}

// Pinned against a wall with the throttle down: a stuck car in the first seconds of the game is
// reset after the wait; later it reverses with the wheel the other way, and stuck again within
// BetweenReverceTimeForReset of that reverse, it is reset again.
TEST(AIDriverScene, StuckCarResetsEarlyReversesLaterAndResetsWhenStuckAgainSoon) {
    DriveScene s;
    BuildRoute(s.Host(), {{{0, 0, 0}}, {{0, 0, 100}}, {{0, 0, 200}}}, false);
    s.AddWall({0, 1, 9}, {30, 3, 1});
    // Beside the line, so it presses on against the wall with the wheel turned.
    FollowDriver& driver = s.AddCar({3, 0.3f, 0});
    driver.cruise = 20;
    s.Step();
    ASSERT_TRUE(driver.Car);

    struct Event {
        float t;
        std::string what;
    };
    std::vector<Event> events;
    // Resets are recorded from inside Step, so a reset lands in events before the reverse or
    // forward change that the loop notices after the same step.
    const host::Subscription onReset = driver.Car->ResetVehicleAction.Subscribe([&] {
        events.push_back({s.Host().GetTime().Now(), "reset"});
    });
    bool reversing = false;
    float horizontalBefore = 0;
    float reverseStartZ = 0;
    // Starts far above the track, so that a run without a first reverse fails the backing-away
    // check.
    float leastZ = 1e9f;
    for (int step = 0; step < 1500 && events.size() < 5; ++step) {  // up to 30 s
        // Taken before the step, because the step that begins the reverse already turns the wheel
        // over.
        horizontalBefore = driver.Horizontal();
        s.Step();
        const float z = driver.GetNode().Position().z;
        // Holds while reset and reverse are the only two events, that is during the first reverse;
        // leastZ then ignores the later ones.
        const bool firstReverse = events.size() == 2;
        if (driver.Reverse && !reversing) {
            events.push_back({s.Host().GetTime().Now(), "reverse"});
            if (events.size() == 2) {
                reverseStartZ = z;
                leastZ = z;
            }
            EXPECT_GT(driver.BrakeReverse(), 0.1f);
            EXPECT_EQ(driver.Acceleration(), 0);
            // Without this the next check could pass by accident: at 0.02 the opposite value is
            // only 0.04 away, inside the 0.05 tolerance, even if the wheel never turned over.
            EXPECT_GT(std::abs(horizontalBefore), 0.05f);
            EXPECT_NEAR(driver.Horizontal(), -horizontalBefore, 0.05f)
                << "reverses with the wheel the other way";
        }
        if (driver.Reverse && firstReverse) leastZ = std::min(leastZ, z);
        if (!driver.Reverse && reversing) {
            events.push_back({s.Host().GetTime().Now(), "forward"});
            // How soon the car is pinned again depends on its tyres; a wider window makes sure the
            // next stuck falls inside it.
            driver.BaseAIConfig.BetweenReverceTimeForReset = 12;
        }
        reversing = driver.Reverse;
    }
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0].what, "reset");
    // The 0.05 s of slack here and in the reverse time below is two and a half steps.
    EXPECT_LT(events[0].t, 6 + 0.05f) << "stuck in the first seconds: reset, not reverse";
    EXPECT_EQ(events[1].what, "reverse");
    EXPECT_EQ(events[2].what, "forward");
    EXPECT_NEAR(events[2].t - events[1].t, 2, 0.05f) << "reverses for ReverceTime";
    EXPECT_LT(leastZ, reverseStartZ - 1) << "the car backed away from the wall";
    EXPECT_EQ(events[3].what, "reset") << "stuck again soon after the reverse";
    EXPECT_LT(events[3].t - events[2].t, 12);
}

TEST(AIDriverScene, BoostTriggerBoostsInsideItsVolumeOnly) {
    struct Case {
        float probability;
        bool boosts;
    };
    // Probabilities of 1 and 0 leave nothing to chance, so each case has a single right outcome.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.probability);
        DriveScene s;
        BuildRoute(s.Host(), {{{0, 0, 0}}, {{0, 0, 100}}, {{0, 0, 200}}}, false);
        host::Node& volume = s.Host().CreateNode("BoostZone");
        volume.SetPosition({0, 1, 40});
        {
            // The batch holds back the components' awakening until the block ends, so the box
            // size, trigger flag and probability are set by then.
            host::Host::AwakeBatch batch(s.Host());
            auto* box = volume.AddComponent<host::BoxCollider>();
            box->Size = {10, 3, 20};
            box->IsTrigger = true;
            volume.AddComponent<Zorvan::AITrigger>()->BoostProbability = c.probability;
        }
        FollowDriver& driver = s.AddCar({0, 0.3f, 0});
        bool boostedInside = false;
        bool boostedOutside = false;
        for (int step = 0; step < 600 && driver.GetNode().Position().z < 70; ++step) {
            s.Step();
            const float z = driver.GetNode().Position().z;
            // The volume spans z = 30 to 50. The bands near its ends are not judged, because the
            // car has length and its node crosses an edge at another moment than its body does.
            const bool inside = z > 32 && z < 48;
            const bool outside = z < 25 || z > 55;
            boostedInside |= inside && driver.Boost();
            boostedOutside |= outside && driver.Boost();
        }
        // A car that never got past the volume would make the outside and left-the-volume checks
        // meaningless.
        ASSERT_GT(driver.GetNode().Position().z, 70);
        EXPECT_EQ(boostedInside, c.boosts);
        EXPECT_FALSE(boostedOutside);
        EXPECT_FALSE(driver.ActiveTrigger) << "left the volume";
    }
}

TEST(AIDriverScene, ShippedConfigsLoadAndRankByPace) {
    DriveScene s;
    std::vector<const Zorvan::GameBalance::BaseAIConfigAsset*> configs;
    for (const char* key : {"ai/easy", "ai/medium", "ai/hard"}) {
        SCOPED_TRACE(key);
        configs.push_back(host::Resources::Load<Zorvan::GameBalance::BaseAIConfigAsset>(s.Host(), key).get());
        ASSERT_NE(configs.back(), nullptr);
    }
    EXPECT_EQ(s.Game().FileErrors(), 0u);
    const Zorvan::BaseAIConfig& easy = configs[0]->AIConfig;
    const Zorvan::BaseAIConfig& medium = configs[1]->AIConfig;
    const Zorvan::BaseAIConfig& hard = configs[2]->AIConfig;
    EXPECT_LT(easy.MaxSpeed, medium.MaxSpeed);
    EXPECT_LT(medium.MaxSpeed, hard.MaxSpeed);
    // For this and the wait time only the two ends are compared, so medium may equal either of
    // them.
    EXPECT_LT(easy.MinSpeed, hard.MinSpeed);
    EXPECT_GT(easy.ReverceWaitTime, hard.ReverceWaitTime);

    // They are race settings, served to a reference to driver settings of any kind.
    std::vector<float> aggressiveness;
    for (const auto* config : configs) {
        // The assets were loaded through the base type; the cast succeeds only if the object made
        // from the file is really the race kind.
        const auto* race = dynamic_cast<const Zorvan::GameBalance::RaceAIConfigAsset*>(config);
        ASSERT_NE(race, nullptr);
        aggressiveness.push_back(race->RaceAIConfig.Aggressiveness);
    }
    EXPECT_LT(aggressiveness[0], aggressiveness[1]);
    EXPECT_LT(aggressiveness[1], aggressiveness[2]);
}

// A race driver takes the race part of race settings, and the defaults from base settings.
TEST(AIDriverScene, RaceDriverReadsTheRacePartOfItsSettings) {
    DriveScene s;
    Zorvan::AIPath& route = BuildRoute(s.Host(), Square(50));
    Zorvan::RaceAIControl& hard = s.AddCar<Zorvan::RaceAIControl>({0, 0.3f, 0}, 0, "ai/hard");
    Zorvan::RaceAIControl& plain = s.AddCar<Zorvan::RaceAIControl>({10, 0.3f, 0}, 0, "ai/hard");
    plain.AIConfigAsset.SetKey("");
    // The route's settings differ from those of the hard driver, so the values below show which
    // source won: 60 from the driver's own key, 55 from the route.
    route.AIConfigAsset.SetKey("ai/medium");
    s.Step();
    EXPECT_EQ(hard.Aggressiveness(), 0.1f);
    EXPECT_EQ(hard.ObstacleHitDistance(), 40);
    EXPECT_EQ(hard.MaxSpeed(), 60);
    EXPECT_EQ(plain.Aggressiveness(), 0.05f) << "the route's settings when the driver has none";
    EXPECT_EQ(plain.MaxSpeed(), 55);
}

}  // namespace
}  // namespace ai_test
