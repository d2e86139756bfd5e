// Shipped cars driven into obstacles with the real physics.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CarSession.h"
#include "app/Crash.h"
#include "app/ScriptedDriver.h"
#include "damage/VehicleDamageController.h"
#include "host/core/Node.h"
#include "vehicle/CarController.h"

namespace {

app::GameOptions Options() {
    app::GameOptions options;
    options.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
    return options;
}

// Runs one crash of 1.5 simulated seconds and returns its report. A failed run is recorded as a
// test failure, but the report still comes back, so callers check its contents themselves.
app::CrashReport Crash(const std::string& car, float kmh, float angle = 0, const std::string& body = {}) {
    app::CrashOptions o;
    o.body = body;
    o.car = car;
    o.speed = kmh;
    o.angle = angle;
    o.seconds = 1.5f;
    app::CrashReport r;
    EXPECT_TRUE(app::RunCrash(Options(), o, r));
    return r;
}

// Health left in the named part after the crash. A name the report lacks fails the test instead of
// passing as a dead part with 0.
float Health(const app::CrashReport& r, const std::string& name) {
    for (const auto& p : r.parts)
        if (p.name == name) return p.after;
    ADD_FAILURE() << "no part " << name;
    return 0;
}

class CrashSceneTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CrashSceneTest, AFasterFrontalCrashDentsDeeperAndHurtsMoreAtTheFront) {
    const float speeds[] = {30, 50, 80, 100, 120};  // km/h
    std::vector<app::CrashReport> crashes;
    for (float kmh : speeds)
        crashes.push_back(Crash(GetParam(), kmh));
    for (std::size_t i = 0; i < crashes.size(); ++i) {
        const app::CrashReport& r = crashes[i];
        // The car must still carry over 90% of the asked speed at impact, or the comparisons
        // between speeds would mean little.
        EXPECT_GT(r.impactSpeed, 0.9f * speeds[i]) << speeds[i];
        EXPECT_EQ(Health(r, "RearLeft"), 100) << speeds[i];
        EXPECT_EQ(Health(r, "RearRight"), 100) << speeds[i];
        if (i == 0) continue;
        EXPECT_GT(r.maxDisplacement, crashes[i - 1].maxDisplacement) << speeds[i];
        // Equal health is allowed between neighbouring speeds; the strict drop is asked only
        // between 50 and 100 km/h below.
        EXPECT_LE(r.engineHealth, crashes[i - 1].engineHealth) << speeds[i];
    }
    // Indices into speeds: 1 is 50 km/h and 3 is 100 km/h, so reordering that list changes what is
    // compared.
    const app::CrashReport& slow = crashes[1];
    const app::CrashReport& fast = crashes[3];
    EXPECT_GT(slow.maxDisplacement, 0.01f);
    EXPECT_GT(fast.maxDisplacement, 1.5f * slow.maxDisplacement);
    EXPECT_LT(fast.engineHealth, slow.engineHealth);
    // Two undamaged front wheels would add up to 200, so at least one must have lost health.
    EXPECT_LT(Health(fast, "FrontLeft") + Health(fast, "FrontRight"), 200);
}

TEST_P(CrashSceneTest, TheSameCrashTwiceGivesTheSameVerticesBitForBit) {
    const app::CrashReport a = Crash(GetParam(), 80, 20);
    const app::CrashReport b = Crash(GetParam(), 80, 20);
    ASSERT_FALSE(a.verts.empty());
    EXPECT_GT(a.maxDisplacement, 0);
    // Exact comparison with no tolerance: any difference in order or rounding between the two runs
    // shows up here.
    EXPECT_TRUE(a.verts == b.verts);
}

// The shipped template dresses a built body for damage before its controller gathers the parts.
TEST_P(CrashSceneTest, WearingABuiltBodyASideImpactBreaksGlassOnThatSideOnly) {
    const app::CrashReport r = Crash(GetParam(), 80, 90, "Saloon");
    ASSERT_FALSE(r.brokenGlass.empty());
    for (const std::string& pane : r.brokenGlass)
        EXPECT_EQ(pane.back(), 'R') << pane;  // WindowFR, WindowRR: the right side led
    EXPECT_FALSE(r.loosened.empty());
}

INSTANTIATE_TEST_SUITE_P(ShippedCars, CrashSceneTest, ::testing::Values("sedan", "hatch"));

// Top speed and pull of the shipped sedan on the test ground after a crash, against a new one.
struct Pace {
    float speedAfter5s = 0, topSpeed = 0;
};

// Drives a fresh session flat out with the engine at the given fraction of its health, where 1
// means untouched.
Pace Measure(float engineHealth) {
    app::CarSession session(Options(), "test_ground", "sedan", "test",
                            app::CarSession::Pose{{0, 0.3f, 0}, host::Quaternion::Identity()});
    EXPECT_TRUE(session.Ok());
    Zorvan::CarController& car = session.Car();
    // Lets the car settle on the ground before the engine is hurt and the throttle opened.
    for (int i = 0; i < 50; ++i)
        session.Step();
    if (engineHealth < 1) {
        auto* engine = car.EngineDamageableObject.Get();
        EXPECT_NE(engine, nullptr);
        // Damage is the share to take away: a fraction of 0.7 on an initial health of 40 removes
        // 12.
        engine->SetDamage(engine->InitHealth() * (1 - engineHealth));
    }
    session.Driver().Inputs.acceleration = 1;
    Pace pace;
    // 250 steps make up the 5 s; the 2500 that follow give the speed time to level off.
    for (int i = 0; i < 250; ++i)
        session.Step();
    pace.speedAfter5s = car.CurrentSpeed;
    for (int i = 0; i < 2500; ++i)
        session.Step();
    pace.topSpeed = car.CurrentSpeed;
    return pace;
}

TEST(CrashSceneEngineTest, AFrontalCrashLeavesTheEngineWeakerSoTheCarIsSlowerAndPullsLess) {
    const app::CrashReport crash = Crash("sedan", 100);
    // Without a clearly hurt engine the two runs below would be too alike to compare.
    ASSERT_LT(crash.engineHealth, 0.9f);
    const Pace fresh = Measure(1);
    const Pace hurt = Measure(crash.engineHealth);
    // The 3% margin keeps a trivial difference from counting as slower.
    EXPECT_LT(hurt.speedAfter5s, 0.97f * fresh.speedAfter5s);
    EXPECT_LT(hurt.topSpeed, 0.97f * fresh.topSpeed);
}

}  // namespace
