#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/physics/BulletWorld.h"
#include "ground/GroundDetection.h"
#include "host/core/Host.h"
#include "host/mesh/Mesh.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/RigidBody.h"
#include "host/render/MeshRenderer.h"
#include "host/wheels/WheelCollider.h"
#include "support/TestHost.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace vehicle_test {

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

struct CarOptions {
    host::Vector3 position{0, 0.5f, 0};
    host::Quaternion rotation{};
    float mass = 1200;
    float antiRollBar = 0;
    bool scripted = false;  // ScriptedWheelCollider instead of the real one
};

// A four-wheeled car: body box 1.8 x 0.5 x 4 m, wheels of radius 0.35 m with 0.3 m of travel at
// x = +-0.8, z = +-1.3; each wheel has a view with one child and a disabled convex mesh collider.
struct Car {
    host::Node* root = nullptr;
    Zorvan::VehicleController* vehicle = nullptr;
    host::RigidBody* rb = nullptr;
    host::MeshRenderer* body = nullptr;
    // Front left, front right, rear left, rear right.
    std::array<Zorvan::Wheel*, 4> wheels{};
    std::array<host::WheelCollider*, 4> colliders{};

    ScriptedWheelCollider& Scripted(int i) const {
        return static_cast<ScriptedWheelCollider&>(*colliders[i]);
    }
};

// A host with a default surface (stiffness 1), optionally a Bullet world and a ground plane.
class VehicleScene {
public:
    explicit VehicleScene(bool physics) {
        host::Node& detector = t.host.CreateNode("GroundDetection");
        auto* ground = detector.AddComponent<Zorvan::GroundDetection>();
        ground->DefaultGroundConfig.Caption = "asphalt";
        ground->DefaultGroundConfig.WheelStiffness = 1;
        if (physics) {
            world = &engine::BulletWorld::Install(t.host);
            groundPlane = t.host.CreateNode("Ground").AddComponent<host::PlaneCollider>();
        }
    }

    test::TestHost t;
    engine::BulletWorld* world = nullptr;
    host::PlaneCollider* groundPlane = nullptr;

    const Zorvan::GroundConfig* DefaultConfig() const {
        return &Zorvan::GroundDetection::Instance()->DefaultGroundConfig;
    }
    float Dt() { return t.host.GetTime().FixedDeltaTime(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            t.Frame();
    }

    Car BuildCar(const CarOptions& o = {}) {
        Car car;
        host::Host::AwakeBatch batch(t.host);
        host::Node& root = t.host.CreateNode("Car");
        root.SetPositionAndRotation(o.position, o.rotation);
        car.root = &root;
        car.rb = root.AddComponent<host::RigidBody>();
        car.rb->Mass = o.mass;
        auto* box = root.AddComponent<host::BoxCollider>();
        box->Center = {0, 0.4f, 0};
        box->Size = {1.8f, 0.5f, 4};
        car.vehicle = root.AddComponent<Zorvan::VehicleController>();
        car.vehicle->VehicleName = "test";

        host::Node& bodyNode = t.host.CreateNode("Body", &root);
        car.body = bodyNode.AddComponent<host::MeshRenderer>();
        car.body->SetSharedMesh(BoxMesh({0, 0.4f, 0}, {1.8f, 0.5f, 4}));

        host::Node& com = t.host.CreateNode("COM", &root);
        com.SetLocalPosition({0, 0.1f, 0});
        car.vehicle->COM = &com;

        const char* names[] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            host::Node& node = t.host.CreateNode(names[i], &root);
            node.SetLocalPosition({i % 2 == 0 ? -0.8f : 0.8f, 0, i < 2 ? 1.3f : -1.3f});
            host::WheelCollider* collider = o.scripted ? node.AddComponent<ScriptedWheelCollider>()
                                                       : node.AddComponent<host::WheelCollider>();
            collider->Radius = 0.35f;
            collider->SuspensionDistance = 0.3f;
            collider->Mass = 25;
            car.colliders[i] = collider;

            host::Node& view = t.host.CreateNode(std::string(names[i]) + "View", &node);
            auto* viewCollider = view.AddComponent<host::MeshCollider>();
            viewCollider->Convex = true;
            viewCollider->SetSharedMesh(BoxMesh({}, {0.25f, 0.7f, 0.7f}));
            viewCollider->SetEnabled(false);
            t.host.CreateNode("Rim", &view);

            auto* wheel = node.AddComponent<Zorvan::Wheel>();
            wheel->WheelView = &view;
            wheel->SteerPercent = i < 2 ? 1 : 0;
            wheel->DriveWheel = i >= 2;
            wheel->MaxBrakeTorque = 1000;
            wheel->HandBrakeWheel = i >= 2;
            wheel->AntiRollBar = o.antiRollBar;
            car.wheels[i] = wheel;
            car.vehicle->Wheels.emplace_back(wheel);
        }
        for (int i = 0; i < 4; ++i)
            car.wheels[i]->AntiRollWheel = car.wheels[i ^ 1];
        return car;
    }
};

}  // namespace vehicle_test
