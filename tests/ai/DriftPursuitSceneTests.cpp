// The drift and pursuit drivers on the real physics: the shipped drift arena and town, and the
// flat test ground with cars and walls placed by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "ai/AIPath.h"
#include "ai/DriftAIControl.h"
#include "ai/DriveScene.h"
#include "ai/PursuitAIControl.h"
#include "ai/RouteFixture.h"
#include "app/Game.h"
#include "content/DriftArena.h"
#include "game/GameController.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "input/UserInput.h"
#include "vehicle/CarController.h"

namespace ai_test {
namespace {

using host::Vector3;

// Reaches the body through the CarController on the same node, so any component of a car will do.
// A node without a CarController would dereference null.
host::RigidBody* Body(const host::Component& onCar) {
    return onCar.GetNode().GetComponent<Zorvan::CarController>()->RB.Get();
}

// Leaves height out, so ride height and suspension travel do not add to a gap.
float Flat(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// How far the car is from the nearest point of its route's line near its progress.
float OffLine(const Zorvan::PositioningAIControl& driver) {
    float best = 1e9f;
    // Samples every half metre from 6 m behind the progress to 12 m ahead, 37 points in all.
    // Staying near the progress keeps another stretch of the route that passes close by, as in a
    // figure of eight, from counting as the line.
    for (float d = -6; d <= 12; d += 0.5f)
        best = std::min(best, Flat(driver.GetNode().Position(),
                                   driver.AIPath->GetRoutePoint(driver.ProgressDistance() + d).Position));
    return best;
}

// A shipped scene with its own game flow running.
class ShippedScene {
public:
    explicit ShippedScene(const char* scene) : game_(Options()) {
        // A failed load is reported with EXPECT because the ASSERT macros return from the function
        // and cannot be used in a constructor.
        EXPECT_TRUE(game_.Host().LoadSceneNow(scene));
        game_.UseNullRenderer();
    }
    host::Host& Host() { return game_.Host(); }
    void Seconds(float s) {
        const float dt = Host().GetTime().FixedDeltaTime();
        // Adding 0.5 rounds to the nearest whole number of frames, so a quotient that lands just
        // under 5 still runs five. A time below half a frame runs none.
        for (int i = 0; i < static_cast<int>(s / dt + 0.5f); ++i)
            Host().Frame(dt);
    }
    template <class T>
    T* Find() {
        // Gives the first match in the host's order, or null if the scene has none, so callers
        // assert before use.
        const auto all = Host().FindComponents<T>();
        return all.empty() ? nullptr : all.front();
    }

private:
    // Static because it supplies the argument that game_ is constructed from, before any member
    // exists.
    static app::GameOptions Options() {
        app::GameOptions o;
        o.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
        o.quiet = true;
        return o;
    }
    app::Game game_;
};

TEST(DriftAIScene, SlidesThroughTheShippedFigureOfEightWithoutSpinningOrLeavingIt) {
    ShippedScene s("drift_arena");
    auto* driver = s.Find<Zorvan::DriftAIControl>();
    ASSERT_NE(driver, nullptr);
    // Lets the driver start first; its enabled state and route are read only afterwards.
    s.Seconds(0.1f);
    ASSERT_TRUE(driver->Enabled());
    ASSERT_EQ(driver->AIPath->GetNode().Name(), "Figure8Route");
    const float lap = driver->AIPath->Length();
    const float halfWidth = s.Find<content::DriftArena>()->CourseWidth / 2;
    // Half a lap to get going from rest, then one whole lap scored.
    const float from = driver->ProgressDistance() + lap / 2;
    float widest = 0, offLine = 0;
    double slip = 0;
    int moving = 0;
    // The step count bounds the run at 80 s for the lap and a half, so a stuck car ends the loop
    // and fails the distance check after it.
    for (int step = 0; step < 4000 && driver->ProgressDistance() < from + lap; ++step) {
        s.Seconds(0.02f);
        const Zorvan::CarController& car = *driver->Car;
        // Near standstill the direction of travel hardly means anything, so the angle counts as 0
        // at a speed of 3 or less.
        const float angle = car.CurrentSpeed > 3 ? std::fabs(car.VelocityAngle) : 0;
        ASSERT_LT(angle, 120) << "spun out at step " << step;
        EXPECT_FALSE(driver->BrakeReverse() > 0 && driver->HandBrake())
            << "in a pull it lifts off, never brakes";
        // The spin and pedal checks above hold from the start, while slip and distance from the
        // line are scored only after the run-up.
        if (driver->ProgressDistance() < from) continue;
        widest = std::max(widest, angle);
        slip += angle;
        ++moving;
        offLine = std::max(offLine, OffLine(*driver));
    }
    // Must precede the average below: reaching this distance guarantees at least one scored step,
    // so moving is not zero.
    ASSERT_GE(driver->ProgressDistance(), from + lap) << "a whole lap";
    EXPECT_GT(slip / moving, 25) << "sideways for the lap, at most " << widest;
    EXPECT_GT(widest, 40);
    // The outer zones are painted from 1.5 m outside the edges, 2.5 m wide: a drift may run wide
    // onto them, never beyond.
    EXPECT_LT(offLine, halfWidth + 2.5f) << "inside the edges and their outer zones";
}

struct Bend {
    const char* what;
    float bearing;   // deg of the route from the car's nose, + right
    float slip;      // deg of the car's travel from its nose, + right
    bool handBrake;  // pulled
    bool brakes;     // BrakeReverse > 0
};

// The default settings (look angle 30, speeds 6..80) at 36 m/s, faster than a 40-degree bend's
// wish of 30.7 / 0.9: a sharp bend is taken on the handbrake with the throttle lifted, unless the
// car already slides; a milder one is braked for.
TEST(DriftAIScene, PullsTheHandbrakeForASharpBendInsteadOfBraking) {
    // The wish of 30.7 / 0.9 is about 34.1 m/s, so 36 is too fast for the 40-degree bend. The two
    // sliding cases differ only in sign, which shows that a slide towards the bend cancels the
    // handbrake and one away from it does not.
    const Bend cases[] = {
        {"40 degrees, gripping: handbrake, no brake", 40, 0, true, false},
        {"40 degrees, sliding 20 degrees right: brake", 40, 20, false, true},
        {"40 degrees, sliding 20 degrees left: still the handbrake (the rule reads the signed slip)", 40, -20,
         true, false},
        {"20 degrees: brake, no handbrake", 20, 0, false, true},
    };
    for (const Bend& c : cases) {
        SCOPED_TRACE(c.what);
        DriveScene s;
        // The route is one straight line from the car at the given bearing, so the whole of it
        // lies at that angle: 40 degrees puts the far end near x 193, z 230. Its limit of 80
        // equals the default top speed and asks for no slowing of its own.
        const float b = c.bearing * host::Mathf::Deg2Rad;
        BuildRoute(s.Host(), {{{0, 0, 0}, 0, 0, 80}, {Vector3{std::sin(b), 0, std::cos(b)} * 300, 0, 0, 80}},
                   false);
        auto& driver = s.AddCar<Zorvan::DriftAIControl>({0, 0.3f, 0}, 0, "ai/medium");
        s.Step();
        // Has to follow the first step: the key lets the driver start with settings, and only then
        // are they replaced by the defaults that the table was worked out for.
        driver.BaseAIConfig = {};
        const float slip = c.slip * host::Mathf::Deg2Rad;
        // Turns the travel and not the car, whose nose stays along z, so the angle between them is
        // the slip. At 20 degrees the velocity is about 12.3 sideways and 33.8 forward.
        Body(driver)->SetVelocity(Vector3{std::sin(slip), 0, std::cos(slip)} * 36);
        s.Step();
        // Confirms that a single step has barely changed the speed, as the expected pedals hold
        // only around 36 m/s.
        ASSERT_NEAR(driver.Car->CurrentSpeed, 36, 1);
        EXPECT_EQ(driver.HandBrake(), c.handBrake);
        EXPECT_EQ(driver.BrakeReverse() > 0, c.brakes);
        EXPECT_EQ(driver.Acceleration(), 0);
    }
}

TEST(DriftAIScene, SeesASlowerCarAheadInItsRay) {
    DriveScene s;
    BuildRoute(s.Host(), {{{0, 0, 0}}, {{0, 0, 400}}}, false);
    FollowDriver& ahead = s.AddCar({0, 0.3f, 20});
    // Slow enough for the drift car to close in from 20 m behind.
    ahead.cruise = 6;
    auto& driver = s.AddCar<Zorvan::DriftAIControl>({0, 0.3f, 0}, 0, "ai/drift");
    s.Seconds(1);
    ASSERT_TRUE(driver.Enabled());
    EXPECT_GT(driver.Car->CurrentSpeed, 1) << "sets off from rest";
    bool seen = false;
    for (int k = 0; k < 300 && !seen; ++k) {
        s.Step();
        // Looked at after every step, and the loop stops at the first sighting, so the distance
        // checked below belongs to that moment.
        seen = driver.AheadRB.Get() == Body(ahead);
    }
    EXPECT_TRUE(seen) << "the car ahead is in its ray";
    EXPECT_LT(driver.DistanceToAheadRB, driver.ObstacleHitDistance());
}

// The chaser stands at the origin with its nose along z, so the target's z is its distance ahead,
// or behind when negative.
struct Sight {
    const char* what;
    Vector3 target;
    bool wall;        // a wall half-way
    float noticedBy;  // s; < 0: never within 8 s
};

TEST(PursuitAIScene, WaitsParkedUntilItNoticesItsTarget) {
    const Sight cases[] = {
        {"25 m away behind a wall: no sight needed", {0, 0.3f, 25}, true, 0.1f},
        {"100 m ahead in the open: the first sight check at 5 s", {0, 0.3f, 100}, false, 5.1f},
        {"100 m behind: never", {0, 0.3f, -100}, false, -1},
        {"100 m ahead behind a wall: never", {0, 0.3f, 100}, true, -1},
    };
    for (const Sight& c : cases) {
        SCOPED_TRACE(c.what);
        DriveScene s;
        FollowDriver& target = s.AddCar(c.target);
        target.cruise = 0;
        // Stands at half the target's distance, 12.5 m for the near target and 50 m for the far
        // one, so it cuts the straight line between the cars.
        if (c.wall) s.AddWall({0, 2, c.target.z / 2}, {20, 4, 1});
        auto& chaser = s.AddCar<Zorvan::PursuitAIControl>({0, 0.3f, 0}, 0, "ai/pursuit");
        chaser.TargetRB = Body(target);
        float noticed = -1;
        // 400 steps of 0.02 s make the 8 s that the table's negative entries refer to.
        for (int k = 0; k < 400 && noticed < 0; ++k) {
            s.Step();
            // Every case builds its own scene, so the host's clock starts anew and its reading is
            // the time since the chaser was placed.
            if (chaser.InPursuit) noticed = s.Host().GetTime().Now();
            if (!chaser.InPursuit) {
                EXPECT_TRUE(chaser.HandBrake());
                EXPECT_EQ(chaser.Acceleration(), 0);
            }
        }
        if (c.noticedBy < 0) {
            EXPECT_LT(noticed, 0);
        } else {
            // Allows the 0.15 s before the deadline: 4.95 to 5.1 for the sight check. For the near
            // target the lower bound is -0.05, which still rejects the -1 of a chaser that never
            // noticed.
            EXPECT_GE(noticed, c.noticedBy - 0.15f);
            EXPECT_LE(noticed, c.noticedBy);
        }
    }
}

TEST(PursuitAIScene, CatchesATargetDrivingAwayAtSixtyKilometresAnHour) {
    DriveScene s;
    // The limit of 40 m/s is far above the target's 16.7, and in 15 s the target covers only about
    // 250 m, so neither the limit nor the end of the route slows it.
    BuildRoute(s.Host(), {{{0, 0, 0}, 0, 0, 40}, {{0, 0, 3000}, 0, 0, 40}}, false);
    FollowDriver& target = s.AddCar({0, 0.3f, 20});
    target.cruise = 60 / 3.6f;
    auto& chaser = s.AddCar<Zorvan::PursuitAIControl>({0, 0.3f, 0}, 0, "ai/pursuit");
    chaser.TargetRB = Body(target);
    s.Step();
    EXPECT_TRUE(chaser.InPursuit) << "20 m: noticed at once";
    // From rest at the sedan's acceleration the gap (20 m plus the target's 16.7 m/s) closes well
    // inside 15 s; 4.8 m is a car's length from centre to centre.
    float gap = 1e9f;
    float when = -1;
    for (int k = 0; k < 750 && when < 0; ++k) {
        s.Step();
        gap = Flat(chaser.GetNode().Position(), target.GetNode().Position());
        // The threshold of 5 m sits just above the car's length of 4.8 m, so it is met at about
        // bumper contact.
        if (gap < 5) when = s.Host().GetTime().Now();
    }
    EXPECT_GT(when, 0) << "closest " << gap;
    EXPECT_LT(when, 15);
    // Rules out a catch that came only from the target slowing down or being held up.
    EXPECT_GT(target.Car->CurrentSpeed, 14) << "the target kept its pace";
}

TEST(PursuitAIScene, ATargetLostBehindIsTurnedForAtCrawlingSpeedThenReached) {
    DriveScene s;
    FollowDriver& target = s.AddCar({0, 0.3f, -25});
    target.cruise = 0;
    auto& chaser = s.AddCar<Zorvan::PursuitAIControl>({0, 0.3f, 0}, 0, "ai/pursuit");
    chaser.TargetRB = Body(target);
    s.Step();
    ASSERT_TRUE(chaser.InPursuit) << "25 m: noticed though behind";
    float excess = 0;  // throttle beyond what MinSpeed asks for while the aim is behind
    int behind = 0;
    float gap = 1e9f;
    for (int k = 0; k < 1500 && gap > 6; ++k) {
        s.Step();
        const float v = chaser.Car->CurrentSpeed;
        // A negative local z means that the aim lies behind the nose. Speeds up to 1 are left out
        // because the quotient below grows without bound near rest, and reversing is left out
        // because it uses the other pedal.
        if (chaser.GetNode().InverseTransformPoint(chaser.TargetPoint).z < 0 && v > 1 && !chaser.Reverse) {
            ++behind;
            // The expected pedal falls to 0 at MinSpeed: with a MinSpeed of 6 and a speed of 4 it
            // is 6 / 4 - 1 = 0.5, and from 6 upwards it is 0.
            excess =
                std::max(excess, chaser.Acceleration() - host::Mathf::Clamp01(chaser.MinSpeed() / v - 1));
        }
        gap = Flat(chaser.GetNode().Position(), target.GetNode().Position());
    }
    // Without enough steps spent with the aim behind, excess would stay near 0 and the next check
    // would pass without having tested anything.
    EXPECT_GT(behind, 10);
    EXPECT_LT(excess, 0.02f) << "the pedal of MinSpeed while the target is behind";
    EXPECT_LE(gap, 6) << "turned round and reached it";
}

TEST(PursuitAIScene, StuckOnAWallItResetsFirstThenReversesWithTheSteeringMirrored) {
    DriveScene s;
    // The offset of 6 m to the side gives the chaser a steering angle while it pushes against the
    // wall; straight ahead there would be nothing to mirror.
    FollowDriver& target = s.AddCar({6, 0.3f, 20});
    target.cruise = 0;
    s.AddWall({0, 2, 5}, {30, 4, 1});
    auto& chaser = s.AddCar<Zorvan::PursuitAIControl>({0, 0.3f, 0}, 0, "ai/pursuit");
    chaser.TargetRB = Body(target);
    int resets = 0;
    // The subscription is held for the whole test. It is declared after the counter it captures by
    // reference, so it is destroyed first.
    const host::Subscription counting =
        chaser.GetNode().GetComponent<Zorvan::CarController>()->ResetVehicleAction.Subscribe(
            [&] { ++resets; });
    float resetAt = -1, reverseAt = -1, steerBefore = 0, steerReversing = 0;
    for (int k = 0; k < 1000 && reverseAt < 0; ++k) {
        // Read before the step, so when that step switches to reverse this still holds the last
        // steering of the chase.
        steerBefore = chaser.Horizontal();
        s.Step();
        if (resets && resetAt < 0) resetAt = s.Host().GetTime().Now();
        if (chaser.Reverse && reverseAt < 0) {
            reverseAt = s.Host().GetTime().Now();
            steerReversing = chaser.Horizontal();
            EXPECT_GT(chaser.BrakeReverse(), 0.1f);
            EXPECT_EQ(chaser.Acceleration(), 0);
        }
    }
    ASSERT_GT(resetAt, 0) << "stuck within the game's first 6 s: reset";
    EXPECT_LT(resetAt, 6);
    // The reset has to come before 6 s and the reversing after it, which fixes the order of the
    // two remedies.
    ASSERT_GT(reverseAt, 6) << "stuck again later: reverse";
    EXPECT_GT(std::fabs(steerBefore), 0.1f);
    EXPECT_NEAR(steerReversing, -steerBefore, 0.01f) << "steering mirrored";
    s.Seconds(2.5f);
    EXPECT_FALSE(chaser.Reverse) << "back to the chase after ReverceTime";
    EXPECT_TRUE(chaser.InPursuit) << "pursuit never ends";
}

TEST(AIDriverTakeover, ThePlayerReplacesAChaserButLeavesADriftDriverInItsCar) {
    {
        // Each half has its own block, so the first game is destroyed before the second one
        // starts.
        ShippedScene s("pursuit");
        s.Seconds(0.1f);
        auto* chaser = s.Find<Zorvan::PursuitAIControl>();
        ASSERT_NE(chaser, nullptr);
        ASSERT_EQ(chaser->Car->CarControl(), chaser);
        auto* gc = s.Find<Zorvan::GameController>();
        ASSERT_NE(gc, nullptr);
        // Steps through the player's cars until the chaser's is chosen; the loop ends only if that
        // car is among them.
        while (gc->PlayerCar1() != chaser->Car.Get())
            gc->SetNextCar();
        s.Seconds(0.1f);
        EXPECT_NE(dynamic_cast<Zorvan::UserInput*>(chaser->Car->CarControl()), nullptr);
    }
    {
        ShippedScene s("drift_arena");
        s.Seconds(0.1f);
        auto* drifter = s.Find<Zorvan::DriftAIControl>();
        ASSERT_NE(drifter, nullptr);
        auto* gc = s.Find<Zorvan::GameController>();
        while (gc->PlayerCar1() != drifter->Car.Get())
            gc->SetNextCar();
        // The same time as in the first half is given for a handover, so an unchanged control
        // means that the driver was left in place. A drift driver is a PositioningAIControl, the
        // kind that the player's input looks up by name.
        s.Seconds(0.1f);
        EXPECT_EQ(drifter->Car->CarControl(), drifter);
    }
}

}  // namespace
}  // namespace ai_test
