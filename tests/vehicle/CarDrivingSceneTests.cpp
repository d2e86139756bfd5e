// The whole car on real wheels and Bullet: pedals in, motion and gears out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/StateHash.h"
#include "support/CarFixture.h"

namespace vehicle_test {
namespace {

using test::CarFixture;
using test::CaseName;
using test::TestCar;

using Zorvan::CarController;

constexpr int Settle = 50;  // steps for the suspension to come to rest

// The default 150 N·m, so the rear tyres keep their grip in first gear.
void Gentle(CarController& car) {
    car.Engine.MaxMotorTorque = 150;
}

TEST(CarControllerScene, LaunchesInFirstAndShiftsUpWithGrip) {
    CarFixture s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = Gentle});
    CarController& car = *c.car;
    std::vector<int> gears;
    host::Subscription sub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    s.Steps(Settle);
    EXPECT_EQ(car.CurrentGear(), 0);
    EXPECT_NEAR(car.EngineRPM, 700, 15) << "climbing to idle";

    c.control->acceleration = 1;
    float peakRpm = 0;
    for (int i = 0; i < 400 && car.CurrentGear() < 2; ++i) {
        s.Steps(1);
        peakRpm = std::max(peakRpm, car.EngineRPM);
    }
    ASSERT_GE(gears.size(), 2u);
    EXPECT_EQ(gears[0], 1) << "the accelerator engages first gear";
    EXPECT_EQ(gears[1], 2);
    EXPECT_GT(car.CurrentSpeed, 15);
    EXPECT_EQ(car.VehicleDirection(), 1);
    EXPECT_NEAR(car.VelocityAngle, 0, 2);
    EXPECT_GT(peakRpm, 6500);
    EXPECT_LT(peakRpm, 6800 + 100) << "the limiter holds the engine";
    s.Steps(1);
    EXPECT_TRUE(car.InChangeGear());
    EXPECT_EQ(c.colliders[2]->MotorTorque(), 0) << "the clutch is open while shifting";
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// Brake from rest: reverse, backwards; then the accelerator stops the car, neutral, first gear,
// forwards again.
TEST(CarControllerScene, BrakeAtRestReversesAndTheAcceleratorComesBack) {
    CarFixture s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = Gentle});
    CarController& car = *c.car;
    std::vector<int> gears;
    host::Subscription sub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    s.Steps(Settle);

    c.control->brakeReverse = 1;
    s.Steps(100);
    EXPECT_EQ(car.CurrentGear(), -1);
    EXPECT_EQ(car.VehicleDirection(), -1);
    EXPECT_GT(car.CurrentSpeed, 2);
    EXPECT_LT(c.wheels[2]->RPM(), 0);
    EXPECT_LT(c.root->Position().z, -1);

    c.control->brakeReverse = 0;
    c.control->acceleration = 1;
    float rearBrake = 0;
    for (int i = 0; i < 300 && car.CurrentGear() != 1; ++i) {
        s.Steps(1);
        rearBrake = std::max(rearBrake, c.colliders[2]->BrakeTorque());
    }
    EXPECT_GT(rearBrake, 500) << "in reverse the accelerator brakes";
    EXPECT_EQ(gears, (std::vector<int>{-1, 0, 1}));

    s.Steps(100);
    EXPECT_EQ(car.VehicleDirection(), 1);
    EXPECT_GT(car.CurrentSpeed, 2);
}

// Forward tyre curves the ABS has to work with.
struct TyreCase {
    const char* name;
    host::WheelFrictionCurve forward;
};

class AbsTyreScene : public ::testing::TestWithParam<TyreCase> {};

// From 100 km/h, brakes strong enough to lock every wheel: with ABS no wheel stays locked and the
// car stops shorter than on locked wheels.
TEST_P(AbsTyreScene, StopsShorterThanLockedWheels) {
    float metres[2] = {};
    float longestLock[2] = {};
    for (int abs = 0; abs < 2; ++abs) {
        CarFixture s(true);
        TestCar c = s.BuildCar({.scripted = false, .configure = [&](CarController& car) {
                                    car.Steer.ABS = static_cast<float>(abs);
                                    for (const host::Ref<Zorvan::Wheel>& w : car.Wheels)
                                        w->MaxBrakeTorque = 3000;
                                }});
        for (host::WheelCollider* collider : c.colliders)
            collider->ForwardFriction = GetParam().forward;
        CarController& car = *c.car;
        s.Steps(Settle);
        c.rb->SetVelocity({0, 0, 100 / 3.6f});
        car.SetCurrentGear(4);  // braking in neutral would select reverse
        s.Steps(10);            // the wheels spin up
        c.control->brakeReverse = 1;
        const host::Vector3 from = c.root->Position();
        float locked[4] = {};
        for (int i = 0; i < 1000 && car.CurrentSpeed > 0.2f; ++i) {
            s.Steps(1);
            for (int w = 0; w < 4; ++w) {
                // At walking pace the anti-lock lets the wheels lock.
                const bool lock = car.CurrentSpeed > 3.5f && c.wheels[w]->GetHit().forwardSlip > 0.9f;
                locked[w] = lock ? locked[w] + s.Dt() : 0;
                longestLock[abs] = std::max(longestLock[abs], locked[w]);
            }
        }
        EXPECT_LT(car.CurrentSpeed, 0.2f);
        metres[abs] = host::Distance(from, c.root->Position());
    }
    EXPECT_LT(metres[1], metres[0]);
    EXPECT_LE(longestLock[1], 0.1f);
    EXPECT_GT(longestLock[0], 1);
}

// Locked, the collider's default curve keeps half its grip, a road tyre three quarters; a soft tyre
// peaks late and keeps most of it.
INSTANTIATE_TEST_SUITE_P(Tyres, AbsTyreScene,
                         ::testing::Values(TyreCase{"ColliderDefault", {0.4f, 1, 0.8f, 0.5f, 1}},
                                           TyreCase{"RoadTyre", {0.12f, 1.15f, 0.5f, 0.85f, 1}},
                                           TyreCase{"SoftPeak", {0.2f, 1, 1, 0.8f, 1}}),
                         CaseName());

// A real slide at 15 degrees: in a forward gear the front wheels turn towards the direction of
// travel by the drift share; in neutral only the small follow-up correction remains.
TEST(CarControllerScene, CounterSteerTurnsTheFrontWheelsIntoARealSlide) {
    struct Case {
        float drift;  // deg, positive sliding to the right
        int gear;
    };
    for (const Case& k : {Case{15, 2}, Case{-15, 2}, Case{15, 0}}) {
        CarFixture s(true);
        TestCar c = s.BuildCar({.scripted = false, .configure = [](CarController& car) {
                                    car.Gearbox.AutomaticGearBox = false;
                                }});
        CarController& car = *c.car;
        s.Steps(Settle);
        car.SetCurrentGear(k.gear);
        const float rad = k.drift * 3.14159265f / 180;
        c.rb->SetVelocity(host::Vector3{std::sin(rad), 0, std::cos(rad)} * 12);
        s.Steps(2);
        ASSERT_NEAR(car.VelocityAngle, k.drift, 3) << k.drift;

        // The wheel's heading against the body's, seen from above: positive turned right.
        host::Vector3 p;
        host::Quaternion q;
        c.colliders[0]->GetWorldPose(p, q);
        const host::Vector3 heading = q * host::Vector3::Forward();
        const host::Vector3 body = c.root->Forward();
        const float turned =
            std::atan2(heading.x * body.z - heading.z * body.x, heading.x * body.x + heading.z * body.z) *
            180 / 3.14159265f;
        if (k.gear > 0) {
            EXPECT_GT(turned * k.drift, 0) << "towards the travel direction " << k.drift;
            EXPECT_GT(std::abs(turned), 0.8f * std::abs(car.VelocityAngle) - 0.5f) << k.drift;
        } else {
            EXPECT_LT(std::abs(turned), 0.5f * std::abs(car.VelocityAngle)) << "neutral: no counter-steer";
        }
    }
}

// The same pedals give the same run, bit for bit.
TEST(CarControllerScene, ScriptedDriveIsDeterministic) {
    auto run = [] {
        CarFixture s(true);
        host::ComponentRegistry& registry = s.t.Registry();
        registry.Register<CarController>("CarController");
        registry.Register<host::RigidBody>("RigidBody");
        TestCar c = s.BuildCar({.scripted = false, .configure = [](CarController& car) {
                                    Gentle(car);
                                    car.Steer.TCS = 1;
                                    car.Steer.ABS = 1;
                                    car.Engine.EnableTurbo = true;
                                }});
        s.Steps(Settle);
        for (int i = 0; i < 300; ++i) {
            c.control->acceleration = i < 200 ? 1.0f : 0.0f;
            c.control->brakeReverse = i >= 220 ? 1.0f : 0.0f;
            c.control->horizontal = std::sin(static_cast<float>(i) * 0.05f);
            c.control->handBrake = i >= 150 && i < 160;
            s.Steps(1);
        }
        return std::pair{host::StateHash(s.t.host),
                         std::vector<float>{c.car->EngineRPM, c.car->CurrentSteerAngle, c.root->Position().x,
                                            c.root->Position().z}};
    };
    const auto first = run();
    EXPECT_GT(first.second[0], 0);
    EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace vehicle_test
