#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "camera/CameraController.h"
#include "camera/CameraPreset.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/render/Camera.h"
#include "support/CarFixture.h"

namespace camera_test {

struct MarkerPose {
    host::Vector3 position;
    host::Quaternion rotation{};
};

// A preset with the marker poses it is authored with.
struct AuthoredPreset {
    Zorvan::CameraPreset preset;
    std::optional<MarkerPose> small;
    std::optional<MarkerPose> large;
};

// A chase view that turns with the car, from `small` (up to 5 m cars) to `large` (40 m).
inline AuthoredPreset ChaseView(const host::Vector3& small, const host::Vector3& large) {
    AuthoredPreset authored;
    authored.preset.PresetName = "chase";
    authored.preset.EnableRotation = true;
    authored.preset.EnableShake = false;
    authored.small = MarkerPose{small, host::Quaternion::Euler(10, 0, 0)};
    authored.large = MarkerPose{large, host::Quaternion::Euler(20, 0, 0)};
    return authored;
}

inline AuthoredPreset NearChase() {
    return ChaseView({0, 2, -6}, {0, 6, -20});
}
inline AuthoredPreset FarChase() {
    return ChaseView({0, 3, -10}, {0, 8, -30});
}
inline AuthoredPreset SeatView() {
    AuthoredPreset authored;
    authored.preset.PresetName = "seat";
    authored.preset.IsFirstPerson = true;
    authored.preset.EnableRotation = true;
    authored.preset.EnableShake = false;
    return authored;
}

// The player camera's rig: pivot (the controller's node) > yaw > pitch > view > shake > camera.
struct Rig {
    host::Node* pivot = nullptr;
    host::Node* yaw = nullptr;
    host::Node* pitch = nullptr;
    host::Node* view = nullptr;
    host::Node* shake = nullptr;
    host::Camera* camera = nullptr;
    Zorvan::CameraController* controller = nullptr;

    // Where the view node sits when nothing is in the way.
    host::Vector3 UnobstructedViewPosition() const {
        return pitch->TransformPoint(controller->LocalCameraPos);
    }
};

struct RigSetup {
    std::vector<AuthoredPreset> presets{NearChase()};
    // Bound right after creation, as the game controller binds a new player object.
    Zorvan::VehicleController* vehicle = nullptr;
    // Applied before anything wakes.
    std::function<void(Zorvan::CameraController&)> configure;
};

inline Rig BuildRig(host::Host& host, const RigSetup& setup = {}) {
    Rig r;
    {
        host::Host::AwakeBatch batch(host);
        r.pivot = &host.CreateNode("CameraPivot");
        r.yaw = &host.CreateNode("Yaw", r.pivot);
        r.pitch = &host.CreateNode("Pitch", r.yaw);
        r.view = &host.CreateNode("View", r.pitch);
        r.shake = &host.CreateNode("Shake", r.view);
        host::Node& cameraNode = host.CreateNode("Camera", r.shake);
        r.camera = cameraNode.AddComponent<host::Camera>();
        r.controller = r.pivot->AddComponent<Zorvan::CameraController>();
        Zorvan::CameraController& c = *r.controller;
        c.HorizontalRotation = r.yaw;
        c.VerticalRotation = r.pitch;
        c.CameraViewTransform = r.view;
        c.CameraShakeTransform = r.shake;
        c.MainCamera = r.camera;
        for (const AuthoredPreset& authored : setup.presets) {
            Zorvan::CameraPreset preset = authored.preset;
            auto marker = [&](const MarkerPose& pose) {
                host::Node& node = host.CreateNode("Marker", r.pitch);
                node.SetLocalPosition(pose.position);
                node.SetLocalRotation(pose.rotation);
                return &node;
            };
            if (authored.small) preset.MinCameraLocalPosition = marker(*authored.small);
            if (authored.large) preset.MaxCameraLocalPosition = marker(*authored.large);
            c.CameraPresets.push_back(preset);
        }
        if (setup.configure) setup.configure(c);
    }
    if (setup.vehicle) r.controller->Initialize(setup.vehicle);
    return r;
}

// A driver's seat node on the car, `x` metres right of its centre line.
inline std::function<void(Zorvan::CarController&)> WithSeat(float x) {
    return [x](Zorvan::CarController& car) {
        host::Node& seat = car.GetHost().CreateNode("Seat", &car.GetNode());
        seat.SetLocalPosition({x, 0.9f, 0.2f});
        car.FirstPersonCameraPos = &seat;
    };
}

// Holds a car still in the state the test dictates: its own step is switched off.
struct DictatedState {
    float speed = 0;  // m/s
    float velocityAngle = 0;
    bool grounded = true;
    host::Vector3 velocity;  // the body's, world
    int gear = 1;
};

inline DictatedState Moving(float speed, const host::Vector3& velocity = {}, float velocityAngle = 0,
                            bool grounded = true, int gear = 1) {
    return {speed, velocityAngle, grounded, velocity, gear};
}

inline void Dictate(const test::TestCar& c, const DictatedState& s) {
    Zorvan::CarController& car = *c.car;
    car.SetEnabled(false);
    car.CurrentSpeed = s.speed;
    car.VelocityAngle = s.velocityAngle;
    car.VehicleIsGrounded = s.grounded;
    car.SetCurrentGear(s.gear);
    c.rb->SetVelocity(s.velocity);
}

}  // namespace camera_test
