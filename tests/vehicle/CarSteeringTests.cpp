// Brakes, steering and the driving assists, driven one step at a time with set inputs.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "host/math/Math.h"
#include "host/math/Quaternion.h"
#include "support/CarFixture.h"

namespace vehicle_test {
namespace {

using test::CarFixture;
using test::CaseName;
using test::TestCar;

using host::Quaternion;
using host::Vector3;
using Zorvan::CarController;

constexpr float Dt = 0.02f;

// ---- Brakes ----

struct BrakeCase {
    const char* name;
    float throttle;
    float brake;
    // Decides which side of 5 m/s a both-pedals case falls on: at 4.9 the driven wheels get no
    // brake, at exactly 5 they are braked again unless ABS releases them.
    float speed;
    bool handBrake;
    float abs;
    // Goes to the driven rear wheels only. The rows sit close to each release limit: 1.7 and 1.5
    // around 1.6 for ABS 1, 2.3 and 2.1 around 2.2 for ABS 0.5.
    float rearSlip;
    std::array<float, 4> torque;  // FL, FR, RL, RR
    // Expected flag after the step. It stays false when the slipping wheels have no brake to
    // release, as in the ABS 1 rows with slip 5, where the pedal is lifted or both pedals are down
    // below 5 m/s.
    bool absActive = false;
};

class BrakeStepTest : public ::testing::TestWithParam<BrakeCase> {};

// Runs one BrakeStep on hand-set state. Pedal values are written straight to the car's Current
// fields, while the handbrake goes through the driver's control.
TEST_P(BrakeStepTest, DistributesTheBrake) {
    const BrakeCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [&](CarController& car) { car.Steer.ABS = p.abs; }});
    CarController& car = *c.car;
    c.control->handBrake = p.handBrake;
    car.CurrentAcceleration = p.throttle;
    car.CurrentBrake = p.brake;
    car.CurrentSpeed = p.speed;
    // Starts as the opposite of the expected value, so a step that left the flag untouched would
    // fail whichever way the case goes.
    car.ABSIsActive = !p.absActive;  // every step starts afresh
    c.wheels[2]->SetForwardSlipNormalized(p.rearSlip);
    c.wheels[3]->SetForwardSlipNormalized(p.rearSlip);
    for (int i = 0; i < 4; ++i) {
        // 700 matches none of the expected torques, so a leftover shows up. It is also the value
        // an ABS release must remember, which shows that the lock torque comes from what the
        // collider had on and not from the wheel's earlier request of 0.3.
        c.colliders[i]->SetBrakeTorque(700);  // what each wheel had on
        c.wheels[i]->SetBrakeTorque(0.3f);    // and what the last step asked for
    }
    car.BrakeStep();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c.wheels[i]->CurrentBrakeTorque(), p.torque[i]) << i;
        // An ABS release remembers the torque that locked the wheel (only the rear ones slip).
        EXPECT_EQ(c.wheels[i]->AbsLockTorque(), p.absActive && i >= 2 ? 700 : 0) << i;
    }
    EXPECT_EQ(car.ABSIsActive, p.absActive);

    // Both pedals never take the drive torque away.
    car.SetCurrentGear(1);
    car.TransmissionStep(Dt);
    EXPECT_EQ(c.colliders[2]->MotorTorque() > 0, p.throttle > 0);
}

// ABS 1 releases above a slip ratio of 1.6, ABS 0.5 above 2.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrakeStepTest,
    ::testing::Values(
        BrakeCase{"Plain", 0, 0.5f, 10, false, 0, 5, {500, 500, 500, 500}},
        BrakeCase{"Released", 0, 0, 10, false, 1, 5, {0, 0, 0, 0}},
        BrakeCase{"HandbrakeOverridesThePedal", 0, 1, 10, true, 0, 0, {0, 0, 1000, 1000}},
        BrakeCase{"BothPedalsSlowHoldOnUndrivenWheels", 1, 0.8f, 4.9f, false, 1, 5, {800, 800, 0, 0}},
        BrakeCase{"BothPedalsAtFiveBrakeAll", 1, 0.8f, 5, false, 0, 0, {800, 800, 800, 800}},
        BrakeCase{"BothPedalsAtFiveWithAbs", 1, 0.8f, 5, false, 1, 1.7f, {800, 800, 0, 0}, true},
        BrakeCase{"Abs1Releases", 0, 1, 10, false, 1, 1.7f, {1000, 1000, 0, 0}, true},
        BrakeCase{"Abs1Holds", 0, 1, 10, false, 1, 1.5f, {1000, 1000, 1000, 1000}},
        BrakeCase{"AbsHalfReleases", 0, 1, 10, false, 0.5f, 2.3f, {1000, 1000, 0, 0}, true},
        BrakeCase{"AbsHalfHolds", 0, 1, 10, false, 0.5f, 2.1f, {1000, 1000, 1000, 1000}},
        BrakeCase{"NoAbsLocks", 0, 1, 10, false, 0, 5, {1000, 1000, 1000, 1000}}),
    CaseName());

// ---- Steering limit ----

// The speed limit on the steering holds going forwards only: backing up at the same speed, or
// creeping below 1 m/s, the wheel turns the full angle.
TEST(CarSteeringTest, SteerLimitOnlyGoingForwards) {
    struct Case {
        float velocityAngle, speed;
        int gear;
        float steer;
    };
    // Full lock is 25 degrees and the limit curve is a constant 0.5, so going forwards gives 12.5.
    // Travel at 180 degrees in reverse gear, or a speed of 0.5, leaves the full 25.
    for (const Case& k : {Case{0, 10, 1, 12.5f}, Case{180, 10, -1, 25}, Case{0, 0.5f, 1, 25}}) {
        CarFixture s(false);
        TestCar c = s.BuildCar({.configure = [](CarController& car) {
            car.Gearbox.AutomaticGearBox = false;
            car.Steer.SteerLimitCurve = host::Curve::Constant(0, 100, 0.5f);
        }});
        CarController& car = *c.car;
        c.control->horizontal = 1;
        car.SetCurrentGear(k.gear);
        car.CurrentSpeed = k.speed;
        // Equal previous and current angles mean the drift is not growing, so the extra correction
        // for a growing drift adds nothing.
        car.VelocityAngle = car.PrevVelocityAngle = k.velocityAngle;
        for (int i = 0; i < 10; ++i)
            car.SteeringStep(Dt);
        EXPECT_NEAR(car.CurrentSteerAngle, k.steer, 1e-4f) << k.velocityAngle << " deg at " << k.speed;
    }
}

// ---- Counter-steer ----

struct CounterSteerCase {
    const char* name;
    float velocityAngle;
    float speed;
    int gear;
    float steer;  // expected car-level angle, no steering input
};

class CounterSteerTest : public ::testing::TestWithParam<CounterSteerCase> {};

// With no steering input the target angle is the counter-steer share alone, 0.8 times the velocity
// angle. One SteeringStep has to reach it and pass it on to the wheel colliders, scaled by each
// wheel's SteerPercent.
TEST_P(CounterSteerTest, TurnsTheWheelsIntoTheSlide) {
    const CounterSteerCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        car.Gearbox.AutomaticGearBox = false;
        // A negative share on the front right wheel checks scaling and sign per wheel: a car angle
        // of 8 gives that collider -4.
        car.Wheels[1]->SteerPercent = -0.5f;
    }});
    CarController& car = *c.car;
    car.SetCurrentGear(p.gear);
    car.CurrentSpeed = p.speed;
    car.VelocityAngle = car.PrevVelocityAngle = p.velocityAngle;
    car.SteeringStep(Dt);
    EXPECT_NEAR(car.CurrentSteerAngle, p.steer, 1e-4f);
    EXPECT_NEAR(c.colliders[0]->SteerAngle(), p.steer, 1e-4f);
    EXPECT_NEAR(c.colliders[1]->SteerAngle(), -0.5f * p.steer, 1e-4f);
    EXPECT_EQ(c.colliders[2]->SteerAngle(), 0);
}

// 10 degrees gives 0.8 x 10 = 8, and 60 would give 48 but stops at the 25 degree lock. The zero
// rows each break one condition for help: a forward gear, a velocity angle within the help range,
// or enough speed (1.4 is too slow).
INSTANTIATE_TEST_SUITE_P(Cases, CounterSteerTest,
                         ::testing::Values(CounterSteerCase{"SecondGear", 10, 10, 2, 8},
                                           CounterSteerCase{"DriftLeft", -10, 10, 2, -8},
                                           CounterSteerCase{"ClampedToMaxSteer", 60, 10, 2, 25},
                                           CounterSteerCase{"Reverse", 10, 10, -1, 0},
                                           CounterSteerCase{"Neutral", 10, 10, 0, 0},
                                           CounterSteerCase{"PastTheHelpAngle", 130, 10, 2, 0},
                                           CounterSteerCase{"TooSlow", 10, 1.4f, 2, 0}),
                         CaseName());

// ---- Steering speed ----

struct SteerSpeedCase {
    const char* name;
    int gear;  // 0 switches the help off
    float prev;
    float current;
    float expected;
};

class SteerSpeedTest : public ::testing::TestWithParam<SteerSpeedCase> {};

// Towards the travel direction 100 deg/s, away from it 10 deg/s, both scaled by the speed limit
// of 0.5: 1 or 0.1 degree per step.
TEST_P(SteerSpeedTest, CurveDependsOnTheLastMove) {
    const SteerSpeedCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        car.Gearbox.AutomaticGearBox = false;
        car.Steer.SteerLimitCurve = host::Curve::Constant(0, 100, 0.5f);
        car.Steer.SteerChangeSpeedToVelocity = host::Curve::Constant(0, 180, 100);
        car.Steer.SteerChangeSpeedFromVelocity = host::Curve::Constant(0, 180, 10);
    }});
    CarController& car = *c.car;
    c.control->horizontal = 1;  // target 8 + 0.5 x 25 = 20.5 with help, 12.5 without
    car.SetCurrentGear(p.gear);
    car.CurrentSpeed = 10;
    car.VelocityAngle = car.PrevVelocityAngle = 10;
    // With help on, the step picks its curve from the last move, not from the way to the target.
    // The target lies above `current` in each row, so the angle rises even where the last move was
    // downwards.
    car.PrevSteerAngle = p.prev;
    car.CurrentSteerAngle = p.current;
    car.SteeringStep(Dt);
    EXPECT_NEAR(car.CurrentSteerAngle, p.expected, 1e-4f);
    EXPECT_EQ(car.PrevSteerAngle, p.current);
}

// The travel angle is 10. From 0 to 5 and from 20 to 15 the gap shrank, so the fast curve adds 1;
// from 12 to 15 it grew, and from 5 to 5 it stayed, so the slow curve adds 0.1. In neutral the
// fast curve applies even though the angle did not move.
INSTANTIATE_TEST_SUITE_P(Cases, SteerSpeedTest,
                         ::testing::Values(SteerSpeedCase{"MovedTowardsTheTravel", 2, 0, 5, 6},
                                           SteerSpeedCase{"MovedTowardsFromAbove", 2, 20, 15, 16},
                                           SteerSpeedCase{"MovedPastTheTravel", 2, 12, 15, 15.1f},
                                           SteerSpeedCase{"DidNotMove", 2, 5, 5, 5.1f},
                                           SteerSpeedCase{"WithoutHelpAlwaysTowards", 0, 5, 5, 6}),
                         CaseName());

// A drift that grew from 10 to 12 degrees adds the 2 degrees of growth times 25 / 90 to the usual
// share: 9.6 + 0.56 = 10.16. From 160 to 170 the drift grows too, but the car travels backwards
// and gets nothing.
TEST(CarSteeringTest, CorrectionFollowsAGrowingDriftOnlyGoingForwards) {
    for (auto [velocityAngle, previous, expected] :
         {std::tuple{12.0f, 10.0f, 0.8f * 12 + 2 * 25.0f / 90}, std::tuple{170.0f, 160.0f, 0.0f}}) {
        CarFixture s(false);
        TestCar c =
            s.BuildCar({.configure = [](CarController& car) { car.Gearbox.AutomaticGearBox = false; }});
        CarController& car = *c.car;
        car.SetCurrentGear(2);
        car.CurrentSpeed = 10;
        car.PrevVelocityAngle = previous;
        car.VelocityAngle = velocityAngle;
        car.SteeringStep(Dt);
        EXPECT_NEAR(car.CurrentSteerAngle, expected, 1e-4f) << velocityAngle;
    }
}

// ---- Yaw assists ----

struct YawCase {
    const char* name;
    float horizontal;
    float velocityAngle;
    float speed;
    float yawRate;
    bool handBrake;
    float add;  // expected change of the yaw rate
};

class YawAssistTest : public ::testing::TestWithParam<YawCase> {};

// Drift resistance passes its argument through; the handbrake curve halves it.
TEST_P(YawAssistTest, AddsToTheYawRate) {
    const YawCase& p = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        car.Steer.DriftResistanceCurve = host::Curve::Linear(-10, -10, 10, 10);
        car.Steer.HandBrakeAngularHelpCurve = host::Curve::Linear(-10, -5, 10, 5);
    }});
    CarController& car = *c.car;
    c.control->horizontal = p.horizontal;
    c.control->handBrake = p.handBrake;
    car.VelocityAngle = p.velocityAngle;
    car.CurrentSpeed = p.speed;
    // Non-zero x and z rates let the test see that the help changes y alone.
    c.rb->SetAngularVelocity({0.1f, p.yawRate, -0.2f});
    car.HelpAngularVelocity();
    const Vector3 w = c.rb->AngularVelocity();
    EXPECT_NEAR(w.y, p.yawRate + p.add, 1e-5f);
    EXPECT_EQ(w.x, 0.1f);
    EXPECT_EQ(w.z, -0.2f);
}

// A drift of 30 degrees gets half the resistance, 0.8 x 0.5 = 0.4, and 90 degrees the full 0.8;
// half the speed halves it again to 0.2. Steering and drift have to be on the same side, and at
// 150 degrees the resistance is gone. In the last row the same 0.4 meets -0.4 from the handbrake
// and the two cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, YawAssistTest,
    ::testing::Values(YawCase{"ResistsADriftToTheRight", 1, 30, 20, -0.8f, false, 0.8f * 0.5f},
                      YawCase{"HalfSpeedHalfHelp", 1, 30, 10, -0.8f, false, 0.5f * 0.8f * 0.5f},
                      YawCase{"ResistsADriftToTheLeft", -1, -30, 20, 0.8f, false, -0.8f * 0.5f},
                      YawCase{"FullFromSixtyDegrees", 1, 90, 20, -0.8f, false, 0.8f},
                      YawCase{"SteeringIntoTheDrift", -1, 30, 20, -0.8f, false, 0},
                      YawCase{"BeyondOneHundredFifty", 1, 150, 20, -0.8f, false, 0},
                      YawCase{"NotSteering", 0, 30, 20, -0.8f, true, 0},
                      YawCase{"HandbrakeTurn", 1, -30, 20, 0.6f, true, -0.3f},
                      YawCase{"HandbrakeWhileCounterSteering", 1, 30, 20, -0.8f, true, 0.4f - 0.4f}),
    CaseName());

TEST(CarSteeringTest, YawHelpOnlyInAForwardGearWithASteeredWheelDown) {
    struct Case {
        const char* name;
        int gear;
        bool grounded;
        float velocityAngle;
        bool helped;
    };
    for (const Case& k : {Case{"Helped", 2, true, 20, true}, Case{"Airborne", 2, false, 20, false},
                          Case{"Reverse", -1, true, 20, false}, Case{"Neutral", 0, true, 20, false},
                          Case{"PastTheHelpAngle", 2, true, 130, false}}) {
        CarFixture s(false);
        TestCar c = s.BuildCar({.configure = [](CarController& car) {
            car.Gearbox.AutomaticGearBox = false;
            // A constant 1 gives help whatever the yaw rate, so any help moves y away from the -1
            // set below.
            car.Steer.DriftResistanceCurve = host::Curve::Constant(-10, 10, 1);
        }});
        CarController& car = *c.car;
        // Only the front right wheel is put down, which is enough because it is a steered wheel.
        if (k.grounded) c.Scripted(1).Touch(0, 0);
        c.control->horizontal = 1;
        car.SetCurrentGear(k.gear);
        car.CurrentSpeed = 10;
        car.VelocityAngle = car.PrevVelocityAngle = k.velocityAngle;
        c.rb->SetAngularVelocity({0, -1, 0});
        car.SteeringStep(Dt);
        EXPECT_EQ(c.rb->AngularVelocity().y != -1, k.helped) << k.name;
    }
}

// Both pedals below the help speed spin the car on the spot, every step.
TEST(CarSteeringTest, StandstillSpinSetsTheYawRateEveryStep) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        // The curve reads 2 - 0.1 x rate, which makes each spin depend on the rate the previous
        // step left behind.
        car.Steer.HandBrakeAngularHelpCurve = host::Curve::Linear(0, 2, 10, 1);
    }});
    CarController& car = *c.car;
    c.control->acceleration = 1;
    c.control->brakeReverse = 1;
    c.control->horizontal = 1;
    c.rb->SetVelocity({0, 0, 1});
    c.rb->SetAngularVelocity({0.1f, 0, 0.2f});
    float yaw = 0;
    for (int step = 0; step < 4; ++step) {
        car.FixedUpdate();
        // The new rate is assigned from the old one and does not pile up: starting at 0 it goes
        // 10, 5, 7.5, 6.25.
        yaw = (2 - 0.1f * std::abs(yaw)) * 5;
        const Vector3 w = c.rb->AngularVelocity();
        EXPECT_NEAR(w.y, yaw, 1e-4f) << step;
        EXPECT_EQ(w.x, 0.1f);
        EXPECT_EQ(w.z, 0.2f);
    }
}

// Without a driver, or blocked, the steering is the counter-steer share alone: no input, no
// handbrake, no spin.
TEST(CarSteeringTest, NoDriverOrBlockedLeavesOnlyTheCounterSteer) {
    for (bool blocked : {false, true}) {
        CarFixture s(false);
        // The driver exists only in the blocked run; in the other one c.control is null, so the
        // inputs are set only inside the `if` below.
        TestCar c = s.BuildCar({.driver = blocked, .configure = [](CarController& car) {
                                    car.Gearbox.AutomaticGearBox = false;
                                    car.Steer.HandBrakeAngularHelpCurve = host::Curve::Constant(-10, 10, 3);
                                }});
        CarController& car = *c.car;
        if (blocked) {
            car.BlockControl = true;
            c.control->horizontal = 1;
            c.control->handBrake = true;
            c.control->acceleration = 1;
            c.control->brakeReverse = 1;
        }
        car.SetCurrentGear(2);
        c.TouchAll();
        const Vector3 velocity = Quaternion::Euler(0, 10, 0) * Vector3::Forward() * 10;
        c.rb->SetVelocity(velocity);
        c.rb->SetAngularVelocity({0, 0.5f, 0});
        // The first step sees the drift angle change, which would add the growing-drift
        // correction; the second sees it unchanged, leaving 0.8 x 10 = 8.
        car.FixedUpdate();
        car.FixedUpdate();  // the drift angle is steady from the second step on
        EXPECT_NEAR(car.CurrentSteerAngle, 8, 1e-3f) << blocked;
        EXPECT_FALSE(car.InHandBrake());
        EXPECT_EQ(car.HorizontalControl(), 0);
        EXPECT_EQ(c.wheels[2]->CurrentBrakeTorque(), 0) << "no handbrake";
        EXPECT_EQ(c.rb->AngularVelocity().y, 0.5f) << "no yaw help";

        // Slowed to the speed at which both pedals spin the car in the standstill test; the
        // blocked run still holds both of them down.
        c.rb->SetVelocity({0, 0, 1});
        car.FixedUpdate();
        EXPECT_EQ(c.rb->AngularVelocity().y, 0.5f) << "no standstill spin";
    }
}

TEST(CarSteeringTest, SteeringWheelModelTurnsWithTheSteerAngle) {
    for (float startX : {0.0f, 20.0f}) {
        CarFixture s(false);
        host::Node* wheelNode = nullptr;
        TestCar c = s.BuildCar({.configure = [&](CarController& car) {
            // Created and tilted inside configure because the car takes the model's starting x
            // angle as it wakes, before BuildCar hands it back.
            wheelNode = &s.t.host.CreateNode("SteeringWheel", &car.GetNode());
            wheelNode->SetLocalRotation(Quaternion::Euler(startX, 0, 0));
            car.SteerWheel = wheelNode;
            car.SteerWheelMaxAngle = 450;
        }});
        CarController& car = *c.car;
        EXPECT_NEAR(car.SteerWheelStartXAngle, startX, 1e-3f);
        car.CurrentSteerAngle = 10;  // of 25: 450 x 0.4 = 180 degrees
        car.SteerWheelStep();
        // The order matters: the right-hand factor applies first, so the model spins about its own
        // axis and the starting tilt is laid over that.
        const Quaternion expected =
            Quaternion::AngleAxis(startX, Vector3::Right()) * Quaternion::AngleAxis(180, Vector3::Back());
        EXPECT_LT(host::Angle(wheelNode->LocalRotation(), expected), 1e-2f) << startX;
        if (startX == 0) {
            EXPECT_TRUE(
                host::Approximately(wheelNode->LocalRotation() * Vector3::Right(), Vector3::Left(), 1e-4f));
        }
    }
}

}  // namespace
}  // namespace vehicle_test
