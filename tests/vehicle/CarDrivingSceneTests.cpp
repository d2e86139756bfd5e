// The whole car on real wheels and Bullet: pedals in, motion and gears out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "host/ComponentRegistry.h"
#include "host/StateHash.h"
#include "vehicle/CarScene.h"

namespace vehicle_test {
namespace {

using Zorvan::CarController;

constexpr int Settle = 50;  // steps for the suspension to come to rest

// The default 150 N·m, so the rear tyres keep their grip in first gear.
void Gentle(CarController& car) {
    car.Engine.MaxMotorTorque = 150;
}

TEST(CarControllerScene, LaunchesInFirstAndShiftsUpWithGrip) {
    CarScene s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = Gentle});
    CarController& car = *c.car;
    std::vector<int> gears;
    host::Subscription sub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    s.scene.Steps(Settle);
    EXPECT_EQ(car.CurrentGear(), 0);
    EXPECT_NEAR(car.EngineRPM, 700, 15) << "climbing to idle";

    c.control->acceleration = 1;
    float peakRpm = 0;
    for (int i = 0; i < 400 && car.CurrentGear() < 2; ++i) {
        s.scene.Steps(1);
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
    s.scene.Steps(1);
    EXPECT_TRUE(car.InChangeGear());
    EXPECT_EQ(c.colliders[2]->MotorTorque(), 0) << "the clutch is open while shifting";
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// Brake from rest: reverse, backwards; then the accelerator stops the car, neutral, first gear,
// forwards again.
TEST(CarControllerScene, BrakeAtRestReversesAndTheAcceleratorComesBack) {
    CarScene s(true);
    TestCar c = s.BuildCar({.scripted = false, .configure = Gentle});
    CarController& car = *c.car;
    std::vector<int> gears;
    host::Subscription sub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    s.scene.Steps(Settle);

    c.control->brakeReverse = 1;
    s.scene.Steps(100);
    EXPECT_EQ(car.CurrentGear(), -1);
    EXPECT_EQ(car.VehicleDirection(), -1);
    EXPECT_GT(car.CurrentSpeed, 2);
    EXPECT_LT(c.wheels[2]->RPM(), 0);
    EXPECT_LT(c.root->Position().z, -1);

    c.control->brakeReverse = 0;
    c.control->acceleration = 1;
    float rearBrake = 0;
    for (int i = 0; i < 300 && car.CurrentGear() != 1; ++i) {
        s.scene.Steps(1);
        rearBrake = std::max(rearBrake, c.colliders[2]->BrakeTorque());
    }
    EXPECT_GT(rearBrake, 500) << "in reverse the accelerator brakes";
    EXPECT_EQ(gears, (std::vector<int>{-1, 0, 1}));

    s.scene.Steps(100);
    EXPECT_EQ(car.VehicleDirection(), 1);
    EXPECT_GT(car.CurrentSpeed, 2);
}

// The same pedals give the same run, bit for bit.
TEST(CarControllerScene, ScriptedDriveIsDeterministic) {
    auto run = [] {
        CarScene s(true);
        host::ComponentRegistry& registry = s.t.Registry();
        registry.Register<CarController>("CarController");
        registry.Register<host::RigidBody>("RigidBody");
        TestCar c = s.BuildCar({.scripted = false, .configure = [](CarController& car) {
                                    Gentle(car);
                                    car.Steer.TCS = 1;
                                    car.Steer.ABS = 1;
                                    car.Engine.EnableTurbo = true;
                                }});
        s.scene.Steps(Settle);
        for (int i = 0; i < 300; ++i) {
            c.control->acceleration = i < 200 ? 1.0f : 0.0f;
            c.control->brakeReverse = i >= 220 ? 1.0f : 0.0f;
            c.control->horizontal = std::sin(static_cast<float>(i) * 0.05f);
            c.control->handBrake = i >= 150 && i < 160;
            s.scene.Steps(1);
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
