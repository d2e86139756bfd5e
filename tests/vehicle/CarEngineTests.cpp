// The engine-speed model and the gearbox, driven one step at a time with set inputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/math/Mathf.h"
#include "support/CarFixture.h"

namespace vehicle_test {
namespace {

using test::CarFixture;
using test::CaseName;
using test::TestCar;

using Zorvan::CarController;

// Most tests call EngineStep or TransmissionStep by hand with this step length, and it is a factor
// in many expected values: a rate of 15 per second closes 0.3 of the gap to the target in one
// step, a rate of 4 closes 0.08 of it.
constexpr float Dt = 0.02f;

// A single forward gear of overall ratio 10 and a reverse of -10: easy numbers at the wheel.
void RatioTen(CarController& car) {
    // Gear 1 is the first entry of the list, so a driven wheel at 300 rpm stands for 3000 rpm at
    // the engine.
    car.Gearbox.GearsRatio = {10};
    car.Gearbox.MainRatio = 1;
    car.Gearbox.ReversGearRatio = 10;
    // With the automatic box on, throttle in neutral would engage first gear. Off, the car stays
    // in the gear the test selects.
    car.Gearbox.AutomaticGearBox = false;
}

// ---- Traction control ----

struct TcsCase {
    const char* name;
    float tcs;
    float throttle;
    float meanSlip;  // of the driven wheels
    // The value the traction factor settles at: 1 leaves the torque alone, 0 removes it.
    float factor;
    // Left at 0, the test skips the gear, the contacts and the loads, so that only the slip
    // decides the factor.
    float load = 0;  // N on each driven wheel, when on the ground
};

class TractionControlTest : public ::testing::TestWithParam<TcsCase> {};

// Runs one step to check how fast the factor moves, then 50 more to check where it settles, and
// last that the torque factor follows it.
TEST_P(TractionControlTest, FactorFollowsTheDrivenWheelsMeanSlip) {
    const TcsCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [&](CarController& car) { car.Steer.TCS = p.tcs; }});
    c.control->acceleration = p.throttle;
    c.wheels[0]->SetForwardSlipNormalized(5);  // steered wheels do not count
    // The two wheels sit 0.25 either side of the mean, so taking the larger or the smaller slip
    // would fail. At a mean of 1.25 they slip 1.0 and 1.5, which as means give factors of 1 and 0
    // in the cases below, not 0.5.
    c.wheels[2]->SetForwardSlipNormalized(p.meanSlip - 0.25f);
    c.wheels[3]->SetForwardSlipNormalized(p.meanSlip + 0.25f);
    if (p.load > 0) {
        // The tyre limit compares grip with the torque at the wheels, which needs a gear: the 11.9
        // in the load cases is the overall ratio of first.
        c.car->SetCurrentGear(1);
        for (int i = 2; i < 4; ++i) {
            c.Scripted(i).Touch(0, 0);
            c.Scripted(i).SetLoad(p.load);
        }
        s.Steps(1);  // the wheels read their contacts
        // Set again after the step, so that the slips under test are in place whatever the wheels
        // took from their contacts.
        c.wheels[2]->SetForwardSlipNormalized(p.meanSlip - 0.25f);
        c.wheels[3]->SetForwardSlipNormalized(p.meanSlip + 0.25f);
    }
    // The factor moves 2 per second at most: a cut takes a moment, and holds.
    c.car->TCSMultiplayer = 1;
    c.car->EngineStep(Dt);
    // From 1 the factor can fall by 2 x 0.02 = 0.04 in this step. A case that settles at 0.5 reads
    // 0.96 here, and one that settles at 1 stays at 1.
    EXPECT_NEAR(c.car->TCSMultiplayer, std::max(p.factor, 1 - 2 * Dt), 1e-5f);
    // Fifty steps are one second, enough to move by 2, so even the fall from 1 to 0 is complete
    // with time left over to show that the value holds.
    for (int i = 0; i < 50; ++i)
        c.car->EngineStep(Dt);
    EXPECT_NEAR(c.car->TCSMultiplayer, p.factor, 1e-5f);
    // Flat torque curve, no turbo, no boost: the torque factor is the traction factor alone.
    EXPECT_NEAR(c.car->CurrentMotorTorque(), p.factor, 1e-5f);
}

// With TCS at 1 the slip cases lie on a line: 1 at slip 1.0, 0.5 at 1.25 and 0 at 1.5. With a load
// the slip is too low to cut and the tyres set the limit: 2380 N·m of grip over 4760 N·m of drive
// is 0.5. TCS at 0.5 applies half of that cut, which leaves 0.75.
INSTANTIATE_TEST_SUITE_P(Cases, TractionControlTest,
                         ::testing::Values(TcsCase{"HalvedAtSlip1_25", 1, 1, 1.25f, 0.5f},
                                           TcsCase{"FullAtSlip1", 1, 1, 1.0f, 1},
                                           TcsCase{"NoneAtTwo", 1, 1, 1.5f, 0},
                                           TcsCase{"StrongerTcsCutsEarlier", 2, 1, 0.75f, 0.5f},
                                           TcsCase{"OffIgnoresSlip", 0, 1, 1.8f, 1},
                                           TcsCase{"LightThrottleIgnoresSlip", 1, 0.1f, 1.8f, 1},
                                           // 2 x 3400 N x 1 x 0.35 m of grip against 400 N·m x 11.9.
                                           TcsCase{"NoMoreThanTheTyresTake", 1, 1, 0.5f, 0.5f, 3400},
                                           TcsCase{"WeakerTcsAllowsMore", 0.5f, 1, 0.5f, 0.75f, 3400}),
                         CaseName());

// ---- Turbo and wheel speed ----

// The turbo spools only above a fifth of throttle.
TEST(CarEngineTest, TurboWaitsForAFifthOfThrottle) {
    for (auto [throttle, spools] : {std::pair{0.15f, false}, std::pair{0.25f, true}}) {
        CarFixture s(false);
        TestCar c = s.BuildCar({.configure = [](CarController& car) { car.Engine.EnableTurbo = true; }});
        c.control->acceleration = throttle;
        // The turbo's target and its rise both scale with engine speed, so a fast engine gives a
        // clear rise within the single step.
        c.car->EngineRPM = 5000;
        c.car->EngineStep(Dt);
        EXPECT_EQ(c.car->CurrentTurbo > 0, spools) << throttle;
    }
}

// A dead driven wheel is out of the engine's wheel speed: the live one alone drives it.
TEST(CarEngineTest, DeadDrivenWheelsLeaveTheEngineSpeed) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = RatioTen});
    c.car->SetCurrentGear(1);
    c.car->EngineRPM = 2000;
    c.control->acceleration = 0.5f;
    c.Scripted(2).SetRpm(300);
    c.Scripted(3).SetRpm(0);
    // If the stopped wheel still counted, the mean would be 150 rpm and the target 1500. The live
    // wheel alone gives 300 x 10 = 3000.
    c.wheels[3]->SetEnabled(false);
    c.car->EngineStep(Dt);
    EXPECT_NEAR(c.car->TargetRPM, 3000, 1e-2f);
}

// Rolling backwards in first (after a spin), an engine past the shift speed does not take the box
// up a gear: the wheels do not turn it, and a higher gear would only keep the car from driving off.
TEST(CarEngineTest, NoUpShiftWhileTheWheelsTurnAgainstTheGear) {
    for (auto [wheelRpm, gear] : {std::pair{-200.0f, 1}, std::pair{200.0f, 2}}) {
        CarFixture s(false);
        TestCar c = s.BuildCar();
        // The box shifts up only with the wheels on the ground. Without contact the forward case
        // would stay in first as well and the test would tell nothing.
        c.TouchAll();
        c.car->SetCurrentGear(1);
        c.car->EngineRPM = 6600;
        c.control->acceleration = 1;
        // EngineStep normally derives this from the pedal. Only TransmissionStep runs here, so it
        // is set by hand.
        c.car->CurrentAcceleration = 1;
        c.SetDriveRpm(wheelRpm);
        c.car->TransmissionStep(Dt);
        EXPECT_EQ(c.car->CurrentGear(), gear) << wheelRpm;
    }
}

// ---- Drive torque and the over-speed limit ----

struct TorqueCase {
    const char* name;
    int gear;
    float wheelRpm;
    // Past the limit the share is (640 - wheel rpm) / 640. At 700 rpm that is -60 / 640 =
    // -0.09375, or -187.5 N·m out of a full 2000 N·m.
    float share;  // of T = throttle x torque factor x per-wheel torque x ratio
    bool shifting = false;
    // Without a reverse gear, selecting -1 must give no torque at all rather than a drive in
    // either direction.
    bool hasReverse = true;
};

class DriveTorqueTest : public ::testing::TestWithParam<TorqueCase> {};

TEST_P(DriveTorqueTest, EachDrivenWheelGetsItsShare) {
    const TorqueCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [&](CarController& car) {
        RatioTen(car);
        car.Gearbox.HasRGear = p.hasReverse;
    }});
    CarController& car = *c.car;
    car.SetCurrentGear(p.gear);
    // TransmissionStep reads the engine speed but EngineStep does not run, so the over-speed limit
    // stays at 6000 / 10 rpm at the wheel.
    car.EngineRPM = 6000;
    car.CurrentAcceleration = 1;
    // Any time left on this timer means an open clutch. The 0.2 s outlasts the single step, so the
    // torque must be 0 throughout.
    car.ChangeGearTimer = p.shifting ? 0.2f : 0;
    c.SetDriveRpm(p.wheelRpm);
    car.TransmissionStep(Dt);

    ASSERT_EQ(car.MaxMotorTorque, 200) << "400 N·m over two driven wheels";
    // The sign of the ratio carries the direction. A full share in reverse is 200 x -10 = -2000
    // N·m, and the negative share past the limit turns into a forward push of 187.5 N·m.
    const float ratio = p.gear > 0 ? 10.0f : p.gear < 0 ? -10.0f : 0.0f;
    for (int i : {2, 3})
        EXPECT_NEAR(c.colliders[i]->MotorTorque(), p.share * 200 * ratio, 1e-2f) << i;
    EXPECT_EQ(c.colliders[0]->MotorTorque(), 0) << "undriven wheels get nothing";
}

// L = 6000 / 10 = 600 rpm at the wheel, M = 400 / 10 = 40: the torque turns over past 640 rpm.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriveTorqueTest,
    ::testing::Values(TorqueCase{"BelowTheEngine", 1, 500, 1}, TorqueCase{"AtTheLimit", 1, 640, 0},
                      TorqueCase{"PastTheLimitHoldsBack", 1, 700, -0.09375f},
                      TorqueCase{"TurningAgainstTheGear", 1, -700, 1}, TorqueCase{"Standstill", 1, 0, 1},
                      TorqueCase{"ReversePastTheLimit", -1, -700, -0.09375f},
                      TorqueCase{"ReverseRollingForwards", -1, 700, 1}, TorqueCase{"Neutral", 0, 300, 0},
                      TorqueCase{"ClutchOpen", 1, 300, 0, true},
                      TorqueCase{"ReverseWithoutReverseGear", -1, -300, 0, false, false}),
    CaseName());

// ---- Engine speed target ----

struct TargetCase {
    const char* name;
    int gear;
    float wheelRpm;
    float throttle;
    float target;
    bool handBrake = false;
    bool hasReverse = true;
    bool peaked = false;  // a torque curve peaking at 4000 rpm instead of a flat one
};

class EngineTargetTest : public ::testing::TestWithParam<TargetCase> {};

// Starts each case at 2000 rpm and checks three results of one EngineStep: the target speed, the
// load taken from the distance to it, and the engine speed after moving part of the way.
TEST_P(EngineTargetTest, CoupledOrFreeRevving) {
    const TargetCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [&](CarController& car) {
        RatioTen(car);
        car.Gearbox.HasRGear = p.hasReverse;
        // The curve's first axis is in thousands of rpm. Its peak at 4 gives the slipping clutch a
        // speed to hold the engine up to; a flat curve gives none.
        if (p.peaked) car.Engine.MotorTorqueFromRpmCurve = host::Curve{{0.7f, 0.5f}, {4, 1}, {7, 0.6f}};
    }});
    CarController& car = *c.car;
    car.SetCurrentGear(p.gear);
    car.EngineRPM = 2000;
    c.control->acceleration = p.throttle;
    c.control->handBrake = p.handBrake;
    c.SetDriveRpm(p.wheelRpm);
    car.EngineStep(Dt);

    EXPECT_NEAR(car.TargetRPM, p.target, 1e-2f);
    // The load saturates 300 rpm from the target and scales with the throttle. For a target of
    // 2350 at half throttle, 350 is clamped to 300, giving 1 x 0.5 = 0.5; a target of 700 gives
    // -0.5.
    const float load = std::clamp(p.target - 2000, -300.0f, 300.0f) / 300 * p.throttle;
    EXPECT_NEAR(car.EngineLoad, load, 1e-5f);
    // The engine climbs under throttle at 15 per second and otherwise moves at 4. Towards 3000 it
    // reaches 2000 + 1000 x 0.3 = 2300, towards 700 only 2000 - 1300 x 0.08 = 1896.
    const float rate = p.throttle > 0.1f && p.target > 2000 ? 15.0f : 4.0f;
    EXPECT_NEAR(car.EngineRPM, 2000 + (p.target - 2000) * rate * Dt, 1e-2f);
}

// In gear the higher of wheel speed and clutch speed wins. Half throttle holds 700 + 0.5 x (4000 -
// 700) = 2350, which beats a standstill but not wheels at 3000. In neutral the figures fit (2000 +
// 1000) x throttle, so 1500 or 3000. All targets stay between 700 and 7000: wheels at 900 rpm
// would ask for 9000.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineTargetTest,
    ::testing::Values(TargetCase{"CoupledToTheWheels", 1, 300, 0.5f, 3000},
                      // In gear the clutch slips: half throttle holds the engine
                      // half way from idle to the torque peak.
                      TargetCase{"WheelsAgainstTheGearSlipTheClutch", 1, -300, 0.5f, 2350, false, true, true},
                      TargetCase{"StandstillSlipsTheClutch", 1, 0, 0.5f, 2350, false, true, true},
                      TargetCase{"CoupledAboveTheClutch", 1, 300, 0.5f, 3000, false, true, true},
                      TargetCase{"ClutchHoldsTheEngineUpAtWalkingPace", 1, 100, 1, 4000, false, true, true},
                      TargetCase{"FlatCurveSlipsNothing", 1, 0, 0.5f, 700},
                      TargetCase{"NeutralStandstillRevsFreely", 0, 0, 0.5f, 1500},
                      TargetCase{"HandbrakeKeepsItCoupled", 1, -300, 0.5f, 3000, true},
                      TargetCase{"ReverseCoupled", -1, -300, 0.5f, 3000},
                      TargetCase{"NeutralFullThrottle", 0, 300, 1, 3000},
                      TargetCase{"CappedAtMaxRPM", 1, 900, 1, 7000},
                      TargetCase{"IdleFloorWithoutThrottle", 0, 0, 0, 700},
                      TargetCase{"NoReverseGearIdles", -1, -300, 1, 700, false, false}),
    CaseName());

// Compares the state before and after each step, which leaves three cases: climbing, still cut,
// and the step on which a cut ends.
TEST(CarEngineTest, FullThrottleInNeutralBouncesOnTheLimiter) {
    // Probabilities of 1 and 0 take the chance out of the backfire, so its count can be checked
    // exactly.
    for (float probability : {1.0f, 0.0f}) {
        CarFixture s(false);
        TestCar c = s.BuildCar({.configure = [&](CarController& car) {
            car.Gearbox.AutomaticGearBox = false;
            car.Engine.ProbabilityBackfire = probability;
        }});
        CarController& car = *c.car;
        int backfires = 0;
        host::Subscription sub = car.BackFireAction.Subscribe([&] { ++backfires; });
        c.control->acceleration = 1;

        int hits = 0;
        int exits = 0;
        for (int step = 0; step < 200; ++step) {
            const float before = car.EngineRPM;
            const bool wasCutting = car.InCutOff;
            car.EngineStep(Dt);
            if (!wasCutting) {
                // This also holds on the step that trips the limiter: the engine climbs first, and
                // the cut starts from the speed it reached.
                ASSERT_NEAR(car.TargetRPM, std::min(before + 1000, 7000.0f), 1e-2f) << step;
                ASSERT_GT(car.EngineRPM, before) << step;
            } else if (car.InCutOff) {
                // Falling towards the limiter's target, the target speed left alone.
                ASSERT_LT(car.EngineRPM, before) << step;
                ASSERT_GT(car.EngineRPM, 6400) << step;
            } else {
                // The cut ended at exactly 6400 and the engine climbs again from there in the same step.
                ++exits;
                // One climbing step from 6400 covers 0.3 of the 600 rpm to the target and ends at
                // 6580. That is below 6800, so a new cut cannot start on the step that ends the
                // old one.
                ASSERT_NEAR(car.EngineRPM, 6400 + (7000 - 6400) * 15 * Dt, 1e-2f) << step;
            }
            if (car.InCutOff && !wasCutting) {
                ++hits;
                // After a cut the climb goes 6580, 6706, about 6794, about 6856, so the limiter
                // trips again on the third step after the exit and overshoots 6800 a little.
                ASSERT_GE(car.EngineRPM, 6800) << step;
                // The timer still holds its full 0.1 s, so the step that starts the cut does not
                // count it down.
                ASSERT_FLOAT_EQ(car.CutOffTimer, 0.1f) << step;
            }
        }
        EXPECT_GT(hits, 5);
        // The run may stop in the middle of a cut, which then has no exit.
        EXPECT_GE(exits, hits - 1);
        EXPECT_EQ(backfires, probability > 0 ? hits : 0) << probability;
    }
}

TEST(CarEngineTest, HalfEngineHealthHalvesTheThrottle) {
    float torque[2] = {};
    for (bool damaged : {false, true}) {
        CarFixture s(false);
        Zorvan::DamageableObject* part = nullptr;
        TestCar c = s.BuildCar({.configure = [&](CarController& car) {
            RatioTen(car);
            // The part is made inside configure, so the car is built with it already assigned. The
            // pointer is kept to damage the part afterwards.
            part = s.t.host.CreateNode("Engine", &car.GetNode()).AddComponent<Zorvan::DamageableObject>();
            car.EngineDamageableObject = part;
        }});
        if (damaged) part->SetDamage(50);
        CarController& car = *c.car;
        EXPECT_FLOAT_EQ(car.EngineHealth(), damaged ? 0.5f : 1);
        c.control->acceleration = 1;
        car.EngineRPM = 2000;
        car.EngineStep(Dt);
        EXPECT_FLOAT_EQ(car.CurrentAcceleration, damaged ? 0.5f : 1);
        // Free-revving from 2000 rpm the target is (2000 + 1000) x throttle, so the halved
        // throttle brings 3000 down to 1500.
        EXPECT_FLOAT_EQ(car.TargetRPM, damaged ? 1500 : 3000) << "neutral: free-revving target";
        car.SetCurrentGear(1);
        // EngineStep has left the two runs at different speeds. Putting both back to 2000 leaves
        // the throttle as the only difference in the torque.
        car.EngineRPM = 2000;
        car.TransmissionStep(Dt);
        torque[damaged] = c.colliders[2]->MotorTorque();
    }
    // Without this, two zero torques would satisfy the comparison below.
    EXPECT_GT(torque[0], 0);
    EXPECT_FLOAT_EQ(torque[1], torque[0] * 0.5f);
}

// Step lengths of a quarter second add up exactly, so the reserve runs out on a known step.
TEST(CarEngineTest, BoostRunsForItsReserveAndDoublesTheTorque) {
    struct Case {
        const char* name;
        bool driver;
        bool blocked;
        int boostedSteps;
    };
    for (const Case& k : {Case{"Driven", true, false, 8}, Case{"Blocked", true, true, 0},
                          Case{"NoDriver", false, false, 0}}) {
        CarFixture s(false);
        TestCar c = s.BuildCar({.driver = k.driver, .configure = [](CarController& car) {
                                    car.Engine.EnableBoost = true;
                                    // A reserve of 2 at a quarter second per step lasts 8 steps.
                                    // The loop runs 12, so the last 4 show that the boost stays
                                    // off once the reserve is gone.
                                    car.Engine.BoostAmount = 2;
                                }});
        CarController& car = *c.car;
        car.BlockControl = k.blocked;
        // A car built without a driver has no control to press the button on.
        if (c.control) c.control->boost = true;
        int boosted = 0;
        for (int step = 0; step < 12; ++step) {
            // Read before the step, because a boosting step takes its own length off the reserve.
            const float reserve = car.BoostAmount;
            car.EngineStep(0.25f);
            if (car.InBoost) {
                ++boosted;
                EXPECT_FLOAT_EQ(car.BoostAmount, reserve - 0.25f) << k.name;
                EXPECT_FLOAT_EQ(car.CurrentMotorTorque(), 2) << k.name;
            } else {
                EXPECT_FLOAT_EQ(car.BoostAmount, reserve)
                    << k.name << ": the reserve only runs down while boosting";
                EXPECT_FLOAT_EQ(car.CurrentMotorTorque(), 1) << k.name;
            }
        }
        EXPECT_EQ(boosted, k.boostedSteps) << k.name;
        EXPECT_FLOAT_EQ(car.BoostAmount, k.boostedSteps > 0 ? 0.0f : 2.0f) << k.name;
    }
}

// ---- The automatic box ----

struct UpShiftCase {
    const char* name;
    float slip;
    bool grounded;
    float rpm;
    int gear;  // after the step
};

class UpShiftTest : public ::testing::TestWithParam<UpShiftCase> {};

TEST_P(UpShiftTest, OnlyWithGripAboveTheShiftPoint) {
    const UpShiftCase& p = GetParam();
    CarFixture s(false);
    // A certain backfire makes the count exact: one for a shift, none for a refused one.
    TestCar c = s.BuildCar({.configure = [](CarController& car) { car.Engine.ProbabilityBackfire = 1; }});
    CarController& car = *c.car;
    // Selected before the subscriptions below, since a direct selection also raises the gear
    // event. The list then holds only what the step does.
    car.SetCurrentGear(1);
    std::vector<int> gears;
    int backfires = 0;
    host::Subscription gearSub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    host::Subscription fireSub = car.BackFireAction.Subscribe([&] { ++backfires; });
    if (p.grounded) c.TouchAll();
    // Only one of the two driven wheels gets a slip: a single spinning wheel is enough to hold the
    // box in first.
    c.wheels[2]->SetForwardSlipNormalized(p.slip);
    car.EngineRPM = p.rpm;
    car.CurrentAcceleration = 1;
    car.TransmissionStep(Dt);

    EXPECT_EQ(car.CurrentGear(), p.gear);
    if (p.gear == 2) {
        EXPECT_EQ(gears, std::vector<int>{2});
        // The shift time is still whole after the step that shifted. An up-shift takes 0.3 s, a
        // down-shift 0.2 s.
        EXPECT_FLOAT_EQ(car.ChangeGearTimer, 0.3f);
        EXPECT_EQ(backfires, 1) << "an up-shift draws a backfire";
    } else {
        EXPECT_TRUE(gears.empty());
        EXPECT_EQ(car.ChangeGearTimer, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpShiftTest,
                         ::testing::Values(UpShiftCase{"Grip", 0.5f, true, 6600, 2},
                                           UpShiftCase{"SpinningWheel", 0.95f, true, 6600, 1},
                                           UpShiftCase{"Airborne", 0.5f, false, 6600, 1},
                                           UpShiftCase{"BelowTheShiftPoint", 0.5f, true, 6500, 1}),
                         CaseName());

struct DownShiftCase {
    const char* name;
    int gear;
    float rpm;
    float throttle;
    int expected;
};

class DownShiftTest : public ::testing::TestWithParam<DownShiftCase> {};

TEST_P(DownShiftTest, WhenTheLowerGearStaysBelowTheShiftPoint) {
    const DownShiftCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        // Third to second multiplies the engine speed by 1.5. From 3990 rpm that gives 5985 + 500
        // = 6485, below 6500, so the box shifts; from 4010 it gives 6515 and the box holds third.
        car.Gearbox.GearsRatio = {12, 9, 6};
        car.Gearbox.MainRatio = 1;
    }});
    CarController& car = *c.car;
    car.SetCurrentGear(p.gear);
    car.CurrentSpeed = 10;  // moving forwards: standstill would select neutral by itself
    car.EngineRPM = p.rpm;
    car.CurrentAcceleration = p.throttle;
    car.TransmissionStep(Dt);
    EXPECT_EQ(car.CurrentGear(), p.expected);
    // Holding a gear must leave the timer at 0, or the clutch would open without a shift.
    EXPECT_FLOAT_EQ(car.ChangeGearTimer, p.expected < p.gear ? 0.2f : 0.0f);
}

// 3rd = 6, 2nd = 9: down when rpm x 9/6 + 500 < 6500, i.e. below 4000 rpm. First gear only drops
// to neutral with the engine below idle.
INSTANTIATE_TEST_SUITE_P(Cases, DownShiftTest,
                         ::testing::Values(DownShiftCase{"ThirdToSecond", 3, 3990, 0.5f, 2},
                                           DownShiftCase{"ThirdHoldsAbove", 3, 4010, 0.5f, 3},
                                           DownShiftCase{"FirstToNeutralBelowIdle", 1, 600, 0, 0},
                                           DownShiftCase{"FirstHoldsAtIdle", 1, 700, 0, 1}),
                         CaseName());

// Brake at a standstill engages reverse at once; then the pedals swap roles; releasing both at
// walking speed returns to neutral; the accelerator in neutral engages first gear.
TEST(CarEngineTest, AutomaticBoxAtStandstillAndInReverse) {
    CarFixture s(false);
    TestCar c = s.BuildCar();
    CarController& car = *c.car;
    std::vector<int> gears;
    int backfires = 0;
    host::Subscription gearSub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    host::Subscription fireSub = car.BackFireAction.Subscribe([&] { ++backfires; });
    // Runs the car's whole fixed step, so pedals, brakes and gear choice work together here. Each
    // step starts from the gear the last one left, so the order of the stages below matters.
    auto step = [&] { car.FixedUpdate(); };

    c.control->brakeReverse = 1;
    step();
    EXPECT_EQ(car.CurrentGear(), -1);
    EXPECT_EQ(car.ChangeGearTimer, 0) << "direct selections open no clutch";

    step();  // the brake pedal now drives backwards
    EXPECT_FLOAT_EQ(car.CurrentAcceleration, 1);
    EXPECT_FLOAT_EQ(car.CurrentBrake, 0);
    EXPECT_LT(c.colliders[2]->MotorTorque(), 0);
    EXPECT_EQ(c.wheels[0]->CurrentBrakeTorque(), 0);

    c.control->brakeReverse = 0;
    c.control->acceleration = 0.6f;
    // The scripted wheels do not follow the body, so body speed and wheel speed are set
    // separately. Here both run backwards and agree.
    c.rb->SetVelocity({0, 0, -3});
    c.SetDriveRpm(-200);
    step();  // and the accelerator brakes
    EXPECT_EQ(car.CurrentGear(), -1);
    EXPECT_FLOAT_EQ(car.CurrentBrake, 0.6f);
    EXPECT_EQ(c.colliders[2]->MotorTorque(), 0);
    EXPECT_FLOAT_EQ(c.wheels[0]->CurrentBrakeTorque(), 600);

    c.control->acceleration = 0;
    step();
    EXPECT_EQ(car.CurrentGear(), -1) << "still rolling backwards at 3 m/s";
    // The body still moves backwards at 3 m/s, so it is the wheel direction alone that releases
    // reverse.
    c.SetDriveRpm(50);
    step();
    EXPECT_EQ(car.CurrentGear(), 0) << "the wheels roll forwards against reverse";

    c.control->brakeReverse = 1;
    step();
    ASSERT_EQ(car.CurrentGear(), -1);
    c.control->brakeReverse = 0;
    c.SetDriveRpm(-50);
    // Now the wheels do turn with reverse, so the low speed of 0.5 m/s is what selects neutral,
    // where 3 m/s did not.
    c.rb->SetVelocity({0, 0, -0.5f});
    step();
    EXPECT_EQ(car.CurrentGear(), 0) << "walking speed with both pedals released";

    c.control->acceleration = 0.5f;
    step();
    EXPECT_EQ(car.CurrentGear(), 1);
    EXPECT_EQ(car.ChangeGearTimer, 0);
    // The full history shows that no step passed through an extra gear: each change is a single
    // direct selection.
    EXPECT_EQ(gears, (std::vector<int>{-1, 0, -1, 0, 1}));
    EXPECT_EQ(backfires, 0);
}

TEST(CarEngineTest, AfterAnUpShiftTheClutchStaysOpenAndTheTurboFalls) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        car.Engine.EnableTurbo = true;
        // With the box on manual, the call to NextGear is the only shift, and the timer measured
        // below belongs to it.
        car.Gearbox.AutomaticGearBox = false;
    }});
    CarController& car = *c.car;
    c.control->acceleration = 1;
    car.SetCurrentGear(1);
    car.EngineRPM = 5000;
    car.CurrentTurbo = 0.5f;
    car.NextGear();
    ASSERT_EQ(car.CurrentGear(), 2);

    float open = 0;
    while (car.ChangeGearTimer > 0) {
        // While the clutch is open the turbo loses a fifth of its value per step whatever the
        // throttle: 0.5, 0.4, 0.32 and so on.
        const float turbo = car.CurrentTurbo;
        car.EngineStep(Dt);
        EXPECT_FLOAT_EQ(car.CurrentTurbo, turbo * (1 - 10 * Dt)) << "target 0 at the decay rate";
        car.TransmissionStep(Dt);
        // This holds on the step where the timer runs out too; the torque returns only on the next
        // one.
        EXPECT_EQ(c.colliders[2]->MotorTorque(), 0);
        open += Dt;
        // Ends the loop with a failure if the timer never runs down.
        ASSERT_LT(open, 1);
    }
    EXPECT_NEAR(open, 0.3f, Dt);

    const float turbo = car.CurrentTurbo;
    car.EngineStep(Dt);
    // Uses the engine speed after the step, so the turbo must be updated after the engine speed
    // within EngineStep. The ratio to 6800 is capped at 1 and is both the turbo's target and a
    // factor in its rise.
    const float r = std::min(car.EngineRPM / 6800, 1.0f);
    EXPECT_NEAR(car.CurrentTurbo, turbo + (r - turbo) * r * 3 * Dt, 1e-6f) << "spools at r x the rise rate";
    car.TransmissionStep(Dt);
    EXPECT_GT(c.colliders[2]->MotorTorque(), 0);
}

}  // namespace
}  // namespace vehicle_test
