#pragma once

// The one builder of test cars, and the scene they stand in: a host with a default surface,
// optionally a Bullet world and a ground plane. Header-only: the folders that use it link the
// vehicle and physics libraries, the support library does not.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/physics/BulletWorld.h"
#include "foundation/ICarControl.h"
#include "ground/GroundDetection.h"
#include "host/core/Host.h"
#include "host/math/Curve.h"
#include "host/mesh/Mesh.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/RigidBody.h"
#include "host/render/MeshRenderer.h"
#include "host/wheels/WheelCollider.h"
#include "support/TestHost.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace test {

// Names parameterised cases after their `name` member.
struct CaseName {
    template <class T>
    std::string operator()(const ::testing::TestParamInfo<T>& param) const {
        return param.param.name;
    }
};

// A wheel collider whose contact the test dictates; used in hosts without a physics world, where
// nothing else writes its state.
class ScriptedWheelCollider final : public host::WheelCollider {
public:
    using host::WheelCollider::WheelCollider;

    void Touch(float forwardSlip, float sidewaysSlip, host::Collider* ground = nullptr,
               const host::Vector3& point = {}) {
        grounded_ = true;
        hit_.forwardSlip = forwardSlip;
        hit_.sidewaysSlip = sidewaysSlip;
        hit_.collider = ground;
        hit_.point = point;
    }
    // Lifting keeps the compression: the wheel must not read travel from the pose while airborne.
    void Lift() { grounded_ = false; }
    // Metres of travel used from full droop.
    void SetCompression(float metres) { compression_ = metres; }
    void SetRpm(float rpm) { rpm_ = rpm; }
    void SetLoad(float newtons) { hit_.force = newtons; }
};

// A wheel whose normalised forward slip the test dictates (between physics steps).
class ProbeWheel final : public Zorvan::Wheel {
public:
    using Zorvan::Wheel::Wheel;
    void SetForwardSlipNormalized(float slip) { forwardSlipNormalized_ = slip; }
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

// The closed box around centre with full edge lengths size: 8 corners, 12 triangles.
inline std::shared_ptr<host::Mesh> BoxMesh(const host::Vector3& center, const host::Vector3& size) {
    auto mesh = std::make_shared<host::Mesh>("box");
    const host::Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
        mesh->vertices.push_back(
            center + host::Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    mesh->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

// The test drivetrain: a flat torque curve, five gears, steering that follows at once.
inline void TestDrivetrain(Zorvan::CarController& car, float maxMotorTorque) {
    car.Engine.MotorTorqueFromRpmCurve = host::Curve::Constant(0, 10, 1);
    car.Engine.MaxMotorTorque = maxMotorTorque;
    car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f, 1.1f, 0.9f};
    car.Gearbox.MainRatio = 3.4f;
    car.Gearbox.ReversGearRatio = 3.3f;
    car.Steer.SteerLimitCurve = host::Curve::Constant(0, 100, 1);
    car.Steer.SteerChangeSpeedToVelocity = host::Curve::Constant(0, 180, 5000);
    car.Steer.SteerChangeSpeedFromVelocity = host::Curve::Constant(0, 180, 5000);
}

// A four-wheeled car: body box 1.8 x 0.5 x 4 m, wheels of radius 0.35 m with 0.3 m of travel at
// x = +-0.8, z = +-1.3, the front ones steered, the rear ones driven and (by default) on the
// handbrake. The defaults make a rear-wheel-drive car on scripted wheels with a test driver.
struct CarSpec {
    host::Vector3 position{0, 0.5f, 0};
    host::Quaternion rotation{};
    bool scripted = true;  // ScriptedWheelCollider (no physics world) instead of the real one
    bool driver = true;    // a TestControl on the car's node, before the controller
    // Applied to a car controller before anything wakes, after the test drivetrain.
    std::function<void(Zorvan::CarController&)> configure{};

    std::string name = "Car";
    std::string vehicleName = "test car";
    float mass = 1200;
    float maxMotorTorque = 400;   // the test drivetrain's; 0: no test drivetrain
    std::string bodyMeshAsset{};  // the body's mesh by key; empty: an in-memory box
    bool com = false;             // a "COM" node 0.1 m up as the centre of mass
    bool wheelColliders = false;  // each wheel's view: a disabled convex collider and a "Rim" child
    float brakeTorque = 1000;     // N·m per wheel
    bool rearHandBrake = true;
    float antiRollBar = 0;
    bool antiRollPartners = false;  // each wheel's axle partner as its anti-roll wheel
    // Components put on the root just before the controller (drivers) and just after it.
    std::function<void(host::Node&)> beforeController{};
    std::function<void(host::Node&)> afterController{};
};

template <class Controller, class WheelType>
struct CarParts {
    host::Node* root = nullptr;
    Zorvan::VehicleController* vehicle = nullptr;
    Controller* car = nullptr;  // the same component as `vehicle`
    host::RigidBody* rb = nullptr;
    host::MeshRenderer* body = nullptr;
    TestControl* control = nullptr;
    // Front left, front right, rear left, rear right.
    std::array<WheelType*, 4> wheels{};
    std::array<host::WheelCollider*, 4> colliders{};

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

template <class Controller = Zorvan::CarController, class WheelType = ProbeWheel>
CarParts<Controller, WheelType> BuildCar(host::Host& host, const CarSpec& o = {}) {
    CarParts<Controller, WheelType> c;
    host::Host::AwakeBatch batch(host);
    host::Node& root = host.CreateNode(o.name);
    root.SetPositionAndRotation(o.position, o.rotation);
    c.root = &root;
    c.rb = root.AddComponent<host::RigidBody>();
    c.rb->Mass = o.mass;
    auto* box = root.AddComponent<host::BoxCollider>();
    box->Center = {0, 0.4f, 0};
    box->Size = {1.8f, 0.5f, 4};
    if (o.driver) c.control = root.AddComponent<TestControl>();
    if (o.beforeController) o.beforeController(root);
    c.car = root.AddComponent<Controller>();
    c.vehicle = c.car;
    if (o.afterController) o.afterController(root);
    c.car->VehicleName = o.vehicleName;

    host::Node& bodyNode = host.CreateNode("Body", &root);
    c.body = bodyNode.AddComponent<host::MeshRenderer>();
    if (o.bodyMeshAsset.empty())
        c.body->SetSharedMesh(BoxMesh({0, 0.4f, 0}, {1.8f, 0.5f, 4}));
    else
        c.body->MeshAsset = o.bodyMeshAsset;
    if (o.com) {
        host::Node& com = host.CreateNode("COM", &root);
        com.SetLocalPosition({0, 0.1f, 0});
        c.car->COM = &com;
    }

    const char* names[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
        host::Node& node = host.CreateNode(names[i], &root);
        node.SetLocalPosition({i % 2 == 0 ? -0.8f : 0.8f, 0, i < 2 ? 1.3f : -1.3f});
        host::WheelCollider* collider = o.scripted ? node.AddComponent<ScriptedWheelCollider>()
                                                   : node.AddComponent<host::WheelCollider>();
        collider->Radius = 0.35f;
        collider->SuspensionDistance = 0.3f;
        collider->Mass = 25;
        c.colliders[i] = collider;
        host::Node& view = host.CreateNode(std::string(names[i]) + "View", &node);
        if (o.wheelColliders) {
            auto* viewCollider = view.AddComponent<host::MeshCollider>();
            viewCollider->Convex = true;
            viewCollider->SetSharedMesh(BoxMesh({}, {0.25f, 0.7f, 0.7f}));
            viewCollider->SetEnabled(false);
            host.CreateNode("Rim", &view);
        }
        auto* wheel = node.AddComponent<WheelType>();
        wheel->WheelView = &view;
        wheel->SteerPercent = i < 2 ? 1 : 0;
        wheel->DriveWheel = i >= 2;
        wheel->HandBrakeWheel = o.rearHandBrake && i >= 2;
        wheel->MaxBrakeTorque = o.brakeTorque;
        wheel->AntiRollBar = o.antiRollBar;
        c.wheels[i] = wheel;
        c.car->Wheels.emplace_back(wheel);
    }
    if (o.antiRollPartners)
        for (int i = 0; i < 4; ++i)
            c.wheels[i]->AntiRollWheel = c.wheels[i ^ 1];
    if constexpr (std::is_base_of_v<Zorvan::CarController, Controller>) {
        if (o.maxMotorTorque > 0) TestDrivetrain(*c.car, o.maxMotorTorque);
        if (o.configure) o.configure(*c.car);
    }
    return c;
}

using TestCar = CarParts<Zorvan::CarController, ProbeWheel>;
using Vehicle = CarParts<Zorvan::VehicleController, Zorvan::Wheel>;

// A bare vehicle (no drivetrain, no driver) with a centre-of-mass node, collidable wheel views and
// anti-roll partners.
struct VehicleOptions {
    host::Vector3 position{0, 0.5f, 0};
    host::Quaternion rotation{};
    float mass = 1200;
    float antiRollBar = 0;
    bool scripted = false;  // ScriptedWheelCollider instead of the real one
};

// A host with a default surface (stiffness 1), optionally a Bullet world and a ground plane.
class CarFixture {
public:
    explicit CarFixture(bool physics) {
        host::Node& detector = t.host.CreateNode("GroundDetection");
        auto* ground = detector.AddComponent<Zorvan::GroundDetection>();
        ground->DefaultGroundConfig.Caption = "asphalt";
        ground->DefaultGroundConfig.WheelStiffness = 1;
        if (physics) {
            world = &engine::BulletWorld::Install(t.host);
            groundPlane = t.host.CreateNode("Ground").AddComponent<host::PlaneCollider>();
        }
    }

    TestHost t;
    engine::BulletWorld* world = nullptr;
    host::PlaneCollider* groundPlane = nullptr;

    const Zorvan::GroundConfig* DefaultConfig() const {
        return &Zorvan::GroundDetection::Instance()->DefaultGroundConfig;
    }
    float Dt() { return t.host.GetTime().FixedDeltaTime(); }
    // Frames of one physics step each.
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            t.Frame();
    }

    TestCar BuildCar(const CarSpec& spec = {}) { return test::BuildCar(t.host, spec); }
    Vehicle BuildVehicle(const VehicleOptions& o = {}) {
        CarSpec spec;
        spec.position = o.position;
        spec.rotation = o.rotation;
        spec.mass = o.mass;
        spec.scripted = o.scripted;
        spec.driver = false;
        spec.vehicleName = "test";
        spec.com = true;
        spec.wheelColliders = true;
        spec.antiRollBar = o.antiRollBar;
        spec.antiRollPartners = true;
        return test::BuildCar<Zorvan::VehicleController, Zorvan::Wheel>(t.host, spec);
    }
};

}  // namespace test
