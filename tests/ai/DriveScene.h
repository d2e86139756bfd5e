#pragma once

// The shipped game on its flat test ground, cleared of its own cars and game flow, with routes
// and AI cars placed by the test: the real physics and the shipped sedan.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ai/PositioningAIControl.h"
#include "ai/StuckRecovery.h"
#include "app/CarSession.h"
#include "app/Game.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/physics/BoxCollider.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"

namespace ai_test {

// A route driver for the tests: steers at a point ahead on the route, holds a cruising speed and
// recovers from being stuck by reversing with the throttle it had.
class FollowDriver final : public Zorvan::PositioningAIControl, public Zorvan::StuckRecovery {
public:
    using Zorvan::PositioningAIControl::PositioningAIControl;

    float cruise = 12;  // m/s

    void FixedUpdate() override {
        PositioningAIControl::FixedUpdate();
        if (!Car) return;
        if (Reverse) {
            ReverseStep(*this);
            return;
        }
        const float v = Car->CurrentSpeed;
        const Zorvan::RoutePoint target = AIPath->GetRoutePoint(ProgressDistance() + OffsetToTargetPoint() +
                                                                SpeedFactorToTargetPoint() * v);
        host::Vector3 local = GetNode().InverseTransformPoint(target.Position);
        local.y = 0;
        const float angle = host::SignedAngle(host::Vector3::Forward(), local, host::Vector3::Up());
        SetHorizontal(
            host::Mathf::Clamp(angle / Car->Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1.0f, 1.0f));
        SetVertical(v > 0 ? host::Mathf::Clamp(cruise / v - 1, -1.0f, 1.0f) : 1);
        CheckStuck(*this, -Vertical());
    }
};

class DriveScene {
public:
    DriveScene() : game_(Options()) {
        host::Host& h = game_.Host();
        EXPECT_TRUE(h.LoadSceneNow("test_ground"));
        game_.UseNullRenderer();
        app::ClearTrack(h);
    }

    host::Host& Host() { return game_.Host(); }
    app::Game& Game() { return game_; }

    // The shipped sedan at `at`, heading `yaw` degrees (0 = +z), with a driver of type T on it.
    template <class T = FollowDriver>
    T& AddCar(const host::Vector3& at, float yaw = 0, const char* config = "ai/medium") {
        host::Node* node = host::Instantiate(Host(), "sedan", at, host::Quaternion::Euler(0, yaw, 0));
        EXPECT_NE(node, nullptr);
        host::Host::AwakeBatch batch(Host());
        T* driver = node->AddComponent<T>();
        driver->AIConfigAsset.SetKey(config);
        return *driver;
    }

    // A static wall of the given size centred at `at`.
    host::Node& AddWall(const host::Vector3& at, const host::Vector3& size) {
        host::Node& wall = Host().CreateNode("Wall");
        wall.SetPosition(at);
        wall.AddComponent<host::BoxCollider>()->Size = size;
        return wall;
    }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            Host().Frame(Host().GetTime().FixedDeltaTime());
    }
    void Seconds(float s) { Step(static_cast<int>(s / Host().GetTime().FixedDeltaTime() + 0.5f)); }

private:
    static app::GameOptions Options() {
        app::GameOptions o;
        o.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
        o.quiet = true;
        return o;
    }

    app::Game game_;
};

}  // namespace ai_test
