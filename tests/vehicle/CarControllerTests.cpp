/*
 * Exercises the car controller's derived ratios, driver handling, gear shifts, backfires, reset
 * and engine idle. Most tests build a car on scripted wheels in a host without a physics world,
 * set its public state directly, then call one method or step and read the result. The last one
 * loads a car from JSON instead, which needs its component types registered and the resources
 * installed before the scene is loaded.
 */
#include "vehicle/CarController.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/JsonResources.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "support/CarFixture.h"
#include "vehicle/RegisterVehicleComponents.h"

namespace vehicle_test {
namespace {

using test::CarFixture;
using test::TestCar;
using test::TestControl;

using Zorvan::CarController;

TEST(CarControllerTest, CreationBuildsRatiosAndWheelLists) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        // A negative share still counts as steering: the wheel stays in SteeringWheels, and the
        // largest magnitude, 1.2 against the other front wheel's 1, becomes WheelMaxSteerAngle.
        car.Wheels[1]->SteerPercent = -1.2f;
        car.Engine.BoostAmount = 3;
    }});
    const CarController& car = *c.car;
    const float m = 3.4f;
    // Reverse comes first and negative, then neutral as 0, then the forward gears, so gear g sits
    // at index g + 1. First gear is 3.5 x 3.4 = 11.9. The vectors are compared exactly, so these
    // products must round as the controller's do.
    const std::vector<float> ratios{-3.3f * m, 0, 3.5f * m, 2.2f * m, 1.5f * m, 1.1f * m, 0.9f * m};
    EXPECT_EQ(car.AllGearsRatio, ratios);
    EXPECT_EQ(car.DriveWheels, (std::vector<host::Ref<Zorvan::Wheel>>{c.wheels[2], c.wheels[3]}));
    EXPECT_EQ(car.SteeringWheels, (std::vector<host::Ref<Zorvan::Wheel>>{c.wheels[0], c.wheels[1]}));
    EXPECT_FLOAT_EQ(car.WheelMaxSteerAngle, 1.2f);
    // The 400 of the test drivetrain is shared by the two driven wheels.
    EXPECT_FLOAT_EQ(car.MaxMotorTorque, 200);
    EXPECT_FLOAT_EQ(car.BoostAmount, 3);
    EXPECT_EQ(car.CarControl(), static_cast<Zorvan::ICarControl*>(c.control)) << "found on the car's node";
    EXPECT_EQ(car.CurrentGear(), 0);
    EXPECT_EQ(car.CurrentGearIndex(), 1);
    EXPECT_EQ(car.EngineRPM, 0) << "a fresh car has not run its engine yet";
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

TEST(CarControllerTest, DriverAssignmentAndLoss) {
    CarFixture s(false);
    host::Node& other = s.t.host.CreateNode("AI");
    auto* ai = other.AddComponent<TestControl>();
    // The car's own node carries a TestControl too, so this also shows that an assigned driver
    // wins over the one that would be found there.
    TestCar c = s.BuildCar({.configure = [&](CarController& car) { car.SetCarControl(ai); }});
    CarController& car = *c.car;
    EXPECT_EQ(car.CarControl(), static_cast<Zorvan::ICarControl*>(ai)) << "an assigned driver is kept";

    car.SetCarControl(c.rb);
    // The old driver is cleared as well, and the controller does not fall back to the TestControl
    // on its own node.
    EXPECT_EQ(car.CarControl(), nullptr) << "a component that cannot drive is no driver";

    car.SetCarControl(ai);
    ai->acceleration = 1;
    ai->horizontal = -0.5f;
    // The step is what copies the driver's inputs into the car, so they are set before it and read
    // after it.
    car.EngineStep(0.02f);
    EXPECT_EQ(car.CurrentAcceleration, 1);
    EXPECT_EQ(car.HorizontalControl(), -0.5f);

    s.t.host.Destroy(other);
    s.t.Frame();
    EXPECT_EQ(car.CarControl(), nullptr) << "the driver is gone";
    car.EngineStep(0.02f);
    // Without a driver the step writes zeros; the earlier 1 and -0.5 must not linger.
    EXPECT_EQ(car.CurrentAcceleration, 0);
    EXPECT_EQ(car.HorizontalControl(), 0);
}

TEST(CarControllerTest, GearCommands) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) {
        car.Gearbox.GearsRatio = {3, 2};
        car.Gearbox.HasRGear = false;
        // At probability 1 each draw fires, so the backfire count equals the number of draws.
        car.Engine.ProbabilityBackfire = 1;
    }});
    CarController& car = *c.car;
    std::vector<int> gears;
    int backfires = 0;
    host::Subscription gearSub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    host::Subscription fireSub = car.BackFireAction.Subscribe([&] { ++backfires; });

    car.SetCurrentGear(0);
    EXPECT_TRUE(gears.empty()) << "an equal gear raises nothing";

    car.NextGear();
    EXPECT_EQ(car.CurrentGear(), 1);
    EXPECT_TRUE(car.InChangeGear());
    EXPECT_FLOAT_EQ(car.ChangeGearTimer, 0.3f);
    car.NextGear();
    EXPECT_EQ(car.CurrentGear(), 1) << "ignored while shifting";
    // Clearing the timer by hand stands for the shift time running out, as no step runs here to
    // count it down.
    car.ChangeGearTimer = 0;
    car.NextGear();
    car.ChangeGearTimer = 0;
    car.NextGear();
    EXPECT_EQ(car.CurrentGear(), 2) << "top gear";
    EXPECT_EQ(car.ChangeGearTimer, 0) << "nothing to shift to";
    // Of the four NextGear calls, one is refused during a shift and one at top gear; only 0 to 1
    // and 1 to 2 draw.
    EXPECT_EQ(backfires, 2) << "one draw per up-shift";

    for (int i = 0; i < 3; ++i) {
        car.ChangeGearTimer = 0;
        car.PrevGear();
    }
    EXPECT_EQ(car.CurrentGear(), -1) << "reverse is selectable even without a reverse gear";
    // A down-shift takes 0.2 where an up-shift takes 0.3.
    EXPECT_FLOAT_EQ(car.ChangeGearTimer, 0.2f);
    car.ChangeGearTimer = 0;
    car.PrevGear();
    EXPECT_EQ(car.CurrentGear(), -1) << "nothing below reverse";
    EXPECT_EQ(car.ChangeGearTimer, 0);
    // Refused shifts raise no event, so the list holds just the two steps up and the three down.
    EXPECT_EQ(gears, (std::vector<int>{1, 2, 1, 0, -1}));
    EXPECT_EQ(backfires, 2) << "down-shifts draw none";
}

TEST(CarControllerTest, BackfireProbability) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) { car.Engine.ProbabilityBackfire = 0.25f; }});
    CarController& car = *c.car;
    int backfires = 0;
    host::Subscription sub = car.BackFireAction.Subscribe([&] { ++backfires; });
    for (int i = 0; i < 100; ++i) {
        car.PlayBackfireWithProbability(1);
        // An explicit -1 never fires and does not mean "use the configured chance": at 0.25 that
        // would add about 25 to the exact 100 expected.
        car.PlayBackfireWithProbability(-1);
    }
    EXPECT_EQ(backfires, 100);
    backfires = 0;
    for (int i = 0; i < 4000; ++i)
        car.PlayBackfireWithProbability();
    // 4000 draws at 0.25 average 1000 with a standard deviation near 27, so a margin of 120 is
    // over four deviations wide.
    EXPECT_NEAR(backfires, 1000, 120);
}

TEST(CarControllerTest, ResetReturnsToIdleAndNeutralOnly) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.configure = [](CarController& car) { car.Engine.EnableBoost = true; }});
    CarController& car = *c.car;
    // Set before the subscriptions below, so this change to fourth gear is not recorded in gears.
    car.SetCurrentGear(4);
    car.EngineRPM = 5200;
    car.CurrentTurbo = 0.7f;
    car.BoostAmount = 1.5f;
    car.ChangeGearTimer = 0.1f;
    car.InCutOff = true;
    std::vector<int> gears;
    std::vector<int> gearsAtReset;
    host::Subscription gearSub = car.OnChangeGearAction.Subscribe([&](int g) { gears.push_back(g); });
    // Records the gear at the moment the reset event is raised, which shows that the shift to
    // neutral comes after it.
    host::Subscription resetSub =
        car.ResetVehicleAction.Subscribe([&] { gearsAtReset.push_back(car.CurrentGear()); });
    car.ResetVehicle();
    EXPECT_EQ(gearsAtReset, std::vector<int>{4}) << "the vehicle reset runs first";
    EXPECT_EQ(gears, std::vector<int>{0});
    EXPECT_EQ(car.EngineRPM, 700);
    EXPECT_FLOAT_EQ(car.CurrentTurbo, 0.7f);
    EXPECT_FLOAT_EQ(car.BoostAmount, 1.5f);
    EXPECT_FLOAT_EQ(car.ChangeGearTimer, 0.1f);
    EXPECT_TRUE(car.InCutOff);
    // The car was built at a height of 0.5, so the reset lifts it by 2.
    EXPECT_NEAR(c.root->Position().y, 2.5f, 1e-5f);

    car.ResetVehicle();
    EXPECT_EQ(gears, std::vector<int>{0}) << "already in neutral";
}

// A fresh car climbs to idle through its engine model, starting from 0.
TEST(CarControllerTest, EngineClimbsToIdleInTheFirstSteps) {
    CarFixture s(false);
    TestCar c = s.BuildCar();
    CarController& car = *c.car;
    s.Steps(1);
    // One step of 0.02 s at rate 4 closes 8% of the gap from 0 to 700, which is 56 RPM.
    EXPECT_NEAR(car.EngineRPM, 700 * 4 * 0.02f, 1e-3f);
    s.Steps(200);
    EXPECT_NEAR(car.EngineRPM, 700, 1);
    EXPECT_EQ(car.CurrentGear(), 0);
}

TEST(CarControllerTest, AuthoredConfigsLoadFromJson) {
    CarFixture s(false);
    host::ComponentRegistry& registry = s.t.Registry();
    // The scene names its components by type, so these registrations have to come before the load.
    host::RegisterPhysicsComponents(registry);
    registry.Register<host::WheelCollider>("WheelCollider");  // idempotent once the host registers it
    Zorvan::RegisterVehicleComponents(registry);
    registry.Register<CarController>("CarController");
    test::TempAssets assets;
    // The wheel is referenced as "car/RL", the car's id followed by the child's name, and that
    // child appears later in the text than the reference to it.
    assets.Write("scenes/garage.json", R"({"nodes": [{
      "name": "Car", "id": "car",
      "components": [
        {"type": "RigidBody", "Mass": 1000},
        {"type": "CarController", "VehicleName": "coupe", "Wheels": ["car/RL"], "SteerWheelMaxAngle": 450,
         "Engine": {"MaxRPM": 8000, "EnableTurbo": true, "MotorTorqueFromRpmCurve": [[0, 0.5], [8, 1]]},
         "Gearbox": {"GearsRatio": [3, 2], "MainRatio": 4, "AutomaticGearBox": false},
         "Steer": {"ABS": 1, "TCS": 0.5, "SteerLimitCurve": [[0, 1], [50, 0.3]]}}
      ],
      "children": [{"name": "RL", "components": [{"type": "WheelCollider"}, {"type": "Wheel", "DriveWheel": true}]}]
    }]})");
    engine::JsonResources::Install(s.t.host, assets.Root());
    ASSERT_TRUE(s.t.host.LoadSceneNow("garage")) << ::testing::PrintToString(s.t.Errors());
    auto* car = s.t.host.FindComponent<CarController>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Engine.MaxRPM, 8000);
    EXPECT_EQ(car->Engine.MinRPM, 700) << "unlisted fields keep their defaults";
    EXPECT_TRUE(car->Engine.EnableTurbo);
    EXPECT_EQ(car->Engine.MotorTorqueFromRpmCurve.Length(), 2);
    EXPECT_FALSE(car->Gearbox.AutomaticGearBox);
    // Forward ratios are 3 x 4 = 12 and 2 x 4 = 8. The scene sets no reverse ratio, and that slot
    // comes out as 0 beside neutral's 0.
    EXPECT_EQ(car->AllGearsRatio, (std::vector<float>{0, 0, 12, 8}));
    EXPECT_EQ(car->Steer.ABS, 1);
    EXPECT_EQ(car->Steer.TCS, 0.5f);
    EXPECT_EQ(car->SteerWheelMaxAngle, 450);
    // The scene sets no torque, so this is the default, undivided because RL is the only driven
    // wheel.
    EXPECT_EQ(car->MaxMotorTorque, 150);
}

}  // namespace
}  // namespace vehicle_test
