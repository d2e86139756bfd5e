/*
 * Puts each shipped car through one manoeuvre, braking and steering together, and checks that the
 * result tells a held turn from a spin. The same car is run twice, first as shipped and then with
 * weak rear tyres, so both answers are covered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "app/CarManoeuvres.h"
#include "app/CarSession.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace {

namespace fs = std::filesystem;
namespace m = app::manoeuvre;

// The shipped cars on the test ground, and the same cars with the rear tyres' sideways grip cut to
// a third: cars that cannot hold their tails.
class CarManoeuvresScene : public ::testing::TestWithParam<const char*> {
protected:
    // Each call replaces the session, so a reference from an earlier call dies with it. Wheels
    // with a negative local z are the rear ones; peak and sliding grip both drop to a third,
    // keeping their ratio.
    app::CarSession& Start(bool looseTail) {
        app::GameOptions options;
        options.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        session_.emplace(options, "test_ground", GetParam(), "test",
                         app::CarSession::Pose{{200, 0.3f, 0}, host::Quaternion::Identity()});
        EXPECT_TRUE(session_->Ok());
        if (looseTail)
            for (const host::Ref<Zorvan::Wheel>& wheel : session_->Car().Wheels)
                if (wheel->GetNode().LocalPosition().z < 0) {
                    host::WheelFrictionCurve& c = wheel->WheelCollider()->SidewaysFriction;
                    c.ExtremumValue /= 3;
                    c.AsymptoteValue /= 3;
                }
        m::Settle(*session_);
        return *session_;
    }

private:
    std::optional<app::CarSession> session_;
};

TEST_P(CarManoeuvresScene, BrakeAndTurnTellsASpinFromATurn) {
    // 80 / 3.6 turns 80 km/h into about 22.2 m/s.
    const std::optional<m::BrakeTurn> turn = m::BrakeAndTurn(Start(false), 80 / 3.6f, 0.5f);
    ASSERT_TRUE(turn);
    EXPECT_FALSE(turn->spun);
    EXPECT_GT(turn->heading, 5) << "turned right, the way the wheel points";
    EXPECT_LT(turn->heading, 90);

    const std::optional<m::BrakeTurn> spin = m::BrakeAndTurn(Start(true), 80 / 3.6f, 0.5f);
    ASSERT_TRUE(spin);
    EXPECT_TRUE(spin->spun) << spin->heading << " deg";
}

INSTANTIATE_TEST_SUITE_P(Cars, CarManoeuvresScene, ::testing::Values("sedan", "hatch"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
