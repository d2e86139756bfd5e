/*
 * Drives one simulated car through forward, reverse and handbrake phases and checks the display
 * bound to it against the car's own state. The phases share one scene and one history of gear
 * texts, so each starts from the motion the previous one left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/CarStateUI.h"
#include "hud/HudScene.h"

namespace hud_test {
namespace {

using test::TestCar;

// A real car on the ground plane: the gear text follows the automatic box through driving off,
// reversing and coming to rest.
TEST(CarStateUIScene, GearTextFollowsTheAutomaticBox) {
    HudScene s(true);
    TestCar car = s.BuildCar({.scripted = false, .driver = true, .configure = {}});
    Display d = s.BuildDisplay();
    ASSERT_TRUE(d->Initialize(car.car));
    s.Frames(25);
    EXPECT_EQ(d.gear->Text, "-") << "resting in neutral keeps the authored text";

    // Holds each change of the gear text, so front() is what the display showed after the first
    // driven frame and back() is the current text; it is not cleared between phases.
    std::vector<std::string> shown;
    const auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            s.Frames(1);
            if (shown.empty() || shown.back() != d.gear->Text) shown.push_back(d.gear->Text);
        }
    };
    car.control->acceleration = 1;
    drive(150);
    EXPECT_EQ(shown.front(), "1");
    EXPECT_GT(car.car->CurrentSpeed, 5);
    EXPECT_EQ(d.speed->Text, std::to_string(host::Mathf::RoundToInt(car.car->SpeedInHour())));

    car.control->acceleration = 0;
    car.control->brakeReverse = 1;
    drive(400);
    EXPECT_EQ(shown.back(), "R");
    EXPECT_EQ(car.car->VehicleDirection(), -1) << "backing away";

    car.control->brakeReverse = 0;
    car.control->handBrake = true;
    drive(300);
    EXPECT_EQ(shown.back(), "N") << ::testing::PrintToString(shown);
    EXPECT_EQ(car.car->VehicleDirection(), 0) << "at rest";
    EXPECT_EQ(d.handbrake->Color.a, 1);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

}  // namespace
}  // namespace hud_test
