/*
 * Checks how AI drivers start and turn what they are given into car control. The scene tests put a
 * car or bare node into a DriveScene, step the host so that components start, then read the
 * captured log, the driver's enabled state and which control the car holds. The pedal and boost
 * tests call a driver directly on a bare host without stepping. The settings test loads assets
 * through a whole Game over temporary files, where the requested type decides whether a load
 * succeeds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIControl.h"
#include "ai/DriveScene.h"
#include "ai/PositioningAIControl.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RouteFixture.h"
#include "app/Game.h"
#include "host/core/Log.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"
#include "support/TestHost.h"
#include "vehicle/CarController.h"

namespace ai_test {
namespace {

using host::Vector3;

TEST(AIDriverScene, DriversThatCannotStartSayWhyAndLeaveTheCarAlone) {
    struct Case {
        const char* name;
        bool route;
        // Used only when route is true. An empty key means the route offers no settings for the
        // driver to fall back on.
        const char* routeConfig;
        const char* driverConfig;
        bool destroyRoute;
        const char* error;  // nullptr: the driver starts
    };
    const std::vector<Case> cases = {
        {"no route", false, "", "ai/medium", false, "AIPath not found"},
        {"the default route destroyed", true, "", "ai/medium", true, "AIPath not found"},
        {"no settings anywhere", true, "", "", false, "AIConfig not found"},
        {"the route's settings", true, "ai/hard", "", false, nullptr},
        {"its own settings first", true, "ai/hard", "ai/easy", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveScene s;
        host::LogCapture log(s.Host().GetLog());
        if (c.route) {
            Zorvan::AIPath& route = BuildRoute(s.Host(), Square(50));
            route.AIConfigAsset.SetKey(c.routeConfig);
            // The step comes before the assertion and the car after both: if the default route
            // could still be found when the driver starts, this case would test a driver with a
            // route.
            if (c.destroyRoute) {
                s.Host().Destroy(route.GetNode());
                s.Step();
                ASSERT_EQ(Zorvan::AIPath::FirstPath(s.Host()), nullptr);
            }
        }
        FollowDriver& driver = s.AddCar({0, 0.3f, 0}, 0, c.driverConfig);
        Zorvan::CarController& car = *driver.GetNode().GetComponent<Zorvan::CarController>();
        // The driver starts during these steps, so its log lines and enabled state mean nothing
        // before them.
        s.Step(3);
        if (c.error) {
            EXPECT_TRUE(log.Contains(host::LogLevel::Error, c.error));
            EXPECT_FALSE(driver.Enabled());
            EXPECT_NE(car.CarControl(), &driver) << "a driver that failed to start never drives";
        } else {
            EXPECT_FALSE(log.Contains(host::LogLevel::Error, "not found"));
            EXPECT_TRUE(driver.Enabled());
            EXPECT_EQ(car.CarControl(), &driver);
            // The speed tells which settings won: ai/hard gives 60 and ai/easy 50. With an empty
            // driver key the route's 60 must come through; with both keys set, 50 shows that the
            // driver's own key goes first.
            const float expected = std::string(c.driverConfig).empty() ? 60 : 50;
            EXPECT_EQ(driver.MaxSpeed(), expected);
        }
    }
}

TEST(AIDriverScene, DriverWithoutACarLogsItsNode) {
    DriveScene s;
    host::LogCapture log(s.Host().GetLog());
    BuildRoute(s.Host(), Square(50));
    host::Node& bare = s.Host().CreateNode("Bare");
    Zorvan::PositioningAIControl* driver = nullptr;
    {
        // The batch stays open until the end of this block, so the component gets its settings key
        // before the batch closes and before the first step.
        host::Host::AwakeBatch batch(s.Host());
        driver = bare.AddComponent<Zorvan::PositioningAIControl>();
        driver->AIConfigAsset.SetKey("ai/medium");
    }
    s.Step(2);
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "[Bare] AI driver without CarController"));
    EXPECT_FALSE(driver->Enabled());
}

// A driver without a route (a pursuit driver's base) runs on defaults when it has no settings.
TEST(AIDriverScene, BaseDriverWithoutSettingsRunsOnDefaults) {
    DriveScene s;
    host::LogCapture log(s.Host().GetLog());
    // No route is built and the key is empty, so settings can come from nowhere. The same error
    // disables a route driver in the first test, while this one stays enabled and takes the car.
    Zorvan::BaseAIControl& driver = s.AddCar<Zorvan::BaseAIControl>({0, 0.3f, 0}, 0, "");
    s.Step(2);
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "AIConfig not found"));
    EXPECT_TRUE(driver.Enabled());
    EXPECT_EQ(driver.Car->CarControl(), &driver);
    EXPECT_EQ(driver.MaxSpeed(), 80);
    EXPECT_EQ(driver.BetweenReverceTimeForReset(), 6);
    EXPECT_EQ(driver.LookAngleSppedFactor(), 30);
}

TEST(AIDriverTest, VerticalSplitsIntoPedalsAndReadsBackTheirSum) {
    test::TestHost t;
    host::Node& node = t.host.CreateNode("Driver");
    auto* driver = node.AddComponent<Zorvan::BaseAIControl>();
    struct Case {
        float written, acceleration, brake, read;
    };
    // One driver serves all cases, so each write must also clear the pedal set before it: 0.7
    // after -0.4 has to bring the brake back to 0. The sign is lost on reading, as -0.4 becomes
    // brake 0.4 and reads back as 0.4.
    for (const Case c :
         {Case{-0.4f, 0, 0.4f, 0.4f}, Case{0.7f, 0.7f, 0, 0.7f}, Case{0, 0, 0, 0}, Case{-1, 0, 1, 1}}) {
        SCOPED_TRACE(c.written);
        driver->SetVertical(c.written);
        EXPECT_EQ(driver->Acceleration(), c.acceleration);
        EXPECT_EQ(driver->BrakeReverse(), c.brake);
        EXPECT_EQ(driver->Vertical(), c.read);
    }
}

TEST(AIDriverTest, BoostFollowsTheActiveTrigger) {
    test::TestHost t;
    auto* driver = t.host.CreateNode("Driver").AddComponent<Zorvan::BaseAIControl>();
    // Makes a new node and trigger on each call. Probabilities of 1 and 0 make the outcome
    // certain, so the checks below need no luck.
    auto trigger = [&](float p) {
        auto* tr = t.host.CreateNode("Zone").AddComponent<Zorvan::AITrigger>();
        tr->BoostProbability = p;
        return tr;
    };
    Zorvan::AITrigger* sure = trigger(1);
    Zorvan::AITrigger* never = trigger(0);
    EXPECT_TRUE(sure->Boost());
    EXPECT_FALSE(never->Boost());

    driver->SetActiveTrigger(sure);
    EXPECT_TRUE(driver->Boost());
    driver->SetActiveTrigger(never);
    EXPECT_FALSE(driver->Boost()) << "entering another volume ends the boost";
    EXPECT_EQ(driver->ActiveTrigger.Get(), never);
    driver->SetActiveTrigger(sure);
    driver->SetActiveTrigger(nullptr);
    EXPECT_FALSE(driver->Boost());
    EXPECT_FALSE(driver->ActiveTrigger);

    // Half the drivers entering an even chance boost.
    Zorvan::AITrigger* even = trigger(0.5f);
    // Clearing the trigger at the end of each round makes the next assignment a new entry with its
    // own roll.
    int boosts = 0;
    for (int k = 0; k < 1000; ++k) {
        driver->SetActiveTrigger(even);
        boosts += driver->Boost();
        driver->SetActiveTrigger(nullptr);
    }
    // A fair chance over 1000 entries has a standard deviation of about 16, so a margin of 80 is
    // five of them and a chance failure is very unlikely.
    EXPECT_NEAR(boosts, 500, 80);
}

// A reference to driver settings takes settings of a derived kind, never of an unrelated one, and
// a reference to race settings does not take plain ones.
TEST(AIDriverTest, SettingsReferencesTakeTheirKindAndDerivedKindsOnly) {
    test::TempAssets assets;
    assets.Write("ai/base.json", R"({"type": "BaseAIConfigAsset", "AIConfig": {"MaxSpeed": 33}})");
    assets.Write("ai/race.json", R"({"type": "RaceAIConfigAsset", "RaceAIConfig": {"Aggressiveness": 0.9}})");
    assets.Write("ai/odd.json", R"({"type": "GameSettings"})");
    app::GameOptions options;
    options.assets = assets.Root();
    options.quiet = true;
    app::Game game(options);
    host::Host& h = game.Host();
    // The capture begins once the game is constructed, and both messages checked below come from
    // the mismatched loads after it.
    host::LogCapture log(h.GetLog());
    using Zorvan::GameBalance::BaseAIConfigAsset;
    using Zorvan::GameBalance::RaceAIConfigAsset;

    const auto base = host::Resources::Load<BaseAIConfigAsset>(h, "ai/base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->AIConfig.MaxSpeed, 33);
    EXPECT_EQ(dynamic_cast<const RaceAIConfigAsset*>(base.get()), nullptr);
    const auto race = host::Resources::Load<BaseAIConfigAsset>(h, "ai/race");
    ASSERT_NE(race, nullptr);
    const auto* asRace = dynamic_cast<const RaceAIConfigAsset*>(race.get());
    ASSERT_NE(asRace, nullptr);
    EXPECT_EQ(asRace->RaceAIConfig.Aggressiveness, 0.9f);
    // The race file sets only Aggressiveness, so the inherited MaxSpeed must keep its default of
    // 80.
    EXPECT_EQ(asRace->AIConfig.MaxSpeed, 80);
    // Read before the two mismatched loads below, so it covers the matching ones only.
    EXPECT_EQ(game.FileErrors(), 0u);

    EXPECT_EQ(host::Resources::Load<BaseAIConfigAsset>(h, "ai/odd"), nullptr);
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "expected a BaseAIConfigAsset asset, got GameSettings"));
    // The opposite direction of the race load above: a base asset lacks the derived part, so it is
    // refused.
    EXPECT_EQ(host::Resources::Load<RaceAIConfigAsset>(h, "ai/base"), nullptr);
    EXPECT_TRUE(
        log.Contains(host::LogLevel::Error, "expected a RaceAIConfigAsset asset, got BaseAIConfigAsset"));
}

// The player's input finds route drivers by this registered name, derived drivers included.
TEST(AIDriverScene, RouteDriversAreKnownToThePlayersInputByName) {
    DriveScene s;
    const auto* type = s.Host().Statics<host::ComponentRegistry>().Find("PositioningAIControl");
    ASSERT_NE(type, nullptr);
    FollowDriver& route = s.AddCar({0, 0.3f, 0});
    Zorvan::BaseAIControl& base = s.AddCar<Zorvan::BaseAIControl>({10, 0.3f, 0});
    EXPECT_TRUE(type->Matches(route));
    EXPECT_FALSE(type->Matches(base));
}

}  // namespace
}  // namespace ai_test
