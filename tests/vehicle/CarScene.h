/*
 * Builds a drivable four-wheeled car inside a test host and hands the test plain pointers to its
 * parts. BuildCar assembles the nodes and components, lets the caller adjust them, and returns a
 * TestCar; the test then writes inputs, slip or rpm through that struct and steps the car. The
 * pointers own nothing, so a TestCar is usable only while its CarScene and the nodes in it live.
 * The control pointer stays null when the setup asks for no driver.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/ICarControl.h"
#include "host/math/Curve.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleScene.h"

namespace vehicle_test {

// Names parameterised cases after their `name` member.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& param) const {
        // GoogleTest needs these names to be unique within a suite and made of letters and digits,
        // so the `name` strings are written without spaces or punctuation.
        return param.param.name;
    }
};

// A driver whose pedals and wheel the test sets.
class TestControl final : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;

    float acceleration = 0;
    float brakeReverse = 0;
    float horizontal = 0;
    float pitch = 0;
    bool handBrake = false;
    bool boost = false;

    float Acceleration() const override { return acceleration; }
    float BrakeReverse() const override { return brakeReverse; }
    float Horizontal() const override { return horizontal; }
    float Pitch() const override { return pitch; }
    bool HandBrake() const override { return handBrake; }
    bool Boost() const override { return boost; }
};

// A wheel whose normalised forward slip the test dictates (between physics steps).
class ProbeWheel final : public Zorvan::Wheel {
public:
    using Zorvan::Wheel::Wheel;
    void SetForwardSlipNormalized(float slip) { forwardSlipNormalized_ = slip; }
};

struct CarSetup {
    host::Vector3 position{0, 0.5f, 0};
    bool scripted = true;  // ScriptedWheelCollider (no physics world) instead of the real one
    bool driver = true;    // a TestControl on the car's node
    // Applied to the car before anything wakes.
    std::function<void(Zorvan::CarController&)> configure;
};

// A rear-wheel-drive car: front wheels steered, rear wheels driven and on the handbrake, each
// with a brake of 1000 N·m; a flat torque curve and five gears.
struct TestCar {
    host::Node* root = nullptr;
    Zorvan::CarController* car = nullptr;
    host::RigidBody* rb = nullptr;
    TestControl* control = nullptr;
    std::array<ProbeWheel*, 4> wheels{};  // FL, FR, RL, RR
    std::array<host::WheelCollider*, 4> colliders{};

    // The cast is unchecked: it is valid only for a car built with scripted = true, since
    // otherwise the colliders are plain WheelColliders. SetDriveRpm and TouchAll depend on the
    // same condition; SetDriveSlip does not.
    ScriptedWheelCollider& Scripted(int i) const {
        return static_cast<ScriptedWheelCollider&>(*colliders[i]);
    }
    void SetDriveSlip(float slip) const {
        wheels[2]->SetForwardSlipNormalized(slip);
        wheels[3]->SetForwardSlipNormalized(slip);
    }
    void SetDriveRpm(float rpm) const {
        Scripted(2).SetRpm(rpm);
        Scripted(3).SetRpm(rpm);
    }
    void TouchAll() const {
        for (int i = 0; i < 4; ++i)
            Scripted(i).Touch(0, 0);
    }
};

class CarScene {
public:
    explicit CarScene(bool physics) : scene(physics) {}

    VehicleScene scene;
    // Binds to a part of scene, so scene has to stay declared above it: members are initialised in
    // declaration order.
    test::TestHost& t = scene.t;

    TestCar BuildCar(const CarSetup& o = {}) {
        TestCar c;
        // Holds back waking until this function returns, so components wake with their fields,
        // wheels and the caller's changes already in place.
        host::Host::AwakeBatch batch(t.host);
        host::Node& root = t.host.CreateNode("Car");
        root.SetPosition(o.position);
        c.root = &root;
        c.rb = root.AddComponent<host::RigidBody>();
        c.rb->Mass = 1200;
        auto* box = root.AddComponent<host::BoxCollider>();
        box->Center = {0, 0.4f, 0};
        box->Size = {1.8f, 0.5f, 4};
        if (o.driver) c.control = root.AddComponent<TestControl>();
        c.car = root.AddComponent<Zorvan::CarController>();
        Zorvan::CarController& car = *c.car;
        car.VehicleName = "test car";
        car.Engine.MotorTorqueFromRpmCurve = host::Curve::Constant(0, 10, 1);
        car.Engine.MaxMotorTorque = 400;
        car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
        car.Gearbox.MainRatio = 3.4f;
        car.Gearbox.ReversGearRatio = 3.3f;
        car.Steer.SteerLimitCurve = host::Curve::Constant(0, 100, 1);
        // At 5000 degrees per second a 0.02 s step allows 100 degrees, so by default the steering
        // can reach its target in one step and tests can check the target itself.
        car.Steer.SteerChangeSpeedToVelocity = host::Curve::Constant(0, 180, 5000);
        car.Steer.SteerChangeSpeedFromVelocity = host::Curve::Constant(0, 180, 5000);

        host::Node& bodyNode = t.host.CreateNode("Body", &root);
        bodyNode.AddComponent<host::MeshRenderer>()->SetSharedMesh(BoxMesh({0, 0.4f, 0}, {1.8f, 0.5f, 4}));

        const char* names[] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            host::Node& node = t.host.CreateNode(names[i], &root);
            // Even indices go left and the first two go in front: index 0 sits at (-0.8, 0, 1.3),
            // index 3 at (0.8, 0, -1.3).
            node.SetLocalPosition({i % 2 == 0 ? -0.8f : 0.8f, 0, i < 2 ? 1.3f : -1.3f});
            host::WheelCollider* collider = o.scripted ? node.AddComponent<ScriptedWheelCollider>()
                                                       : node.AddComponent<host::WheelCollider>();
            collider->Radius = 0.35f;
            collider->SuspensionDistance = 0.3f;
            collider->Mass = 25;
            c.colliders[i] = collider;
            host::Node& view = t.host.CreateNode(std::string(names[i]) + "View", &node);
            auto* wheel = node.AddComponent<ProbeWheel>();
            wheel->WheelView = &view;
            wheel->SteerPercent = i < 2 ? 1 : 0;
            wheel->DriveWheel = i >= 2;
            wheel->HandBrakeWheel = i >= 2;
            wheel->MaxBrakeTorque = 1000;
            c.wheels[i] = wheel;
            // Appended in the same order as c.wheels, so car.Wheels[1] and c.wheels[1] are both
            // the front right wheel.
            car.Wheels.emplace_back(wheel);
        }
        // Runs last so that it can override the defaults above and reach the finished car.Wheels
        // list.
        if (o.configure) o.configure(car);
        return c;
    }
};

}  // namespace vehicle_test
