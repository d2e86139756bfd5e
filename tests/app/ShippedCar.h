#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "app/CarSession.h"
#include "app/ScriptedDriver.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/physics/RigidBody.h"
#include "vehicle/CarController.h"

namespace app_test {

constexpr float kKmh = 1 / 3.6f;
constexpr float kG = 9.81f;

// Open asphalt past the wall, heading +z: nothing in the way for kilometres.
inline app::CarSession::Pose Straight() {
    return {{0, 0.3f, 300}, host::Quaternion::Identity()};
}

// The 10 % slope's middle, facing uphill and pitched with it.
inline app::CarSession::Pose OnTheSlope() {
    return {{70, 2.3f, 0}, host::Quaternion::Euler(-std::atan(0.1f) * 180 / 3.14159265f, 0, 0)};
}

// A shipped car template on the shipped proving ground with the real physics, driven by setting
// its inputs step by step.
template <class Param>
class ShippedCarFixture : public ::testing::TestWithParam<Param> {
protected:
    // A session with the car at `pose`, settled on its springs for `settle` seconds.
    [[nodiscard]] bool Start(std::optional<app::CarSession::Pose> pose, const std::string& car,
                             float settle = 1) {
        app::GameOptions options;
        options.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
        session_.reset();
        session_.emplace(options, "proving_ground", car, "test", pose);
        if (!session_->Ok()) return false;
        Seconds(settle);
        return true;
    }
    app::CarSession& Session() { return *session_; }
    Zorvan::CarController& Car() { return session_->Car(); }
    app::DriveInputs& Inputs() { return session_->Driver().Inputs; }
    float Dt() { return session_->StepTime(); }
    void Step() { session_->Step(); }
    void Seconds(float seconds) {
        for (long i = std::lround(seconds / Dt()); i > 0; --i)
            session_->Step();
    }
    // Steps while `more` holds, for at most `limit` seconds; the time taken.
    template <class More>
    float While(float limit, More more) {
        float t = 0;
        for (; t < limit && more(); t += Dt())
            session_->Step();
        return t;
    }
    float Speed() { return Car().CurrentSpeed; }
    host::Vector3 Position() { return Car().GetNode().Position(); }
    float YawRate() { return Car().RB->AngularVelocity().y * 180 / 3.14159265f; }  // °/s, + right

private:
    std::optional<app::CarSession> session_;
};

}  // namespace app_test
