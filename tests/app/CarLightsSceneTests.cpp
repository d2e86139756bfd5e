// The shipped cars' lamps on the proving ground with the real physics: brake lamps with the pedal,
// headlights and their beams on the player's command, lamps that break with their glass.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/ShippedCar.h"
#include "feedback/CarLighting.h"
#include "host/render/Light.h"

namespace {

using app_test::kKmh;

class CarLights : public app_test::ShippedCarFixture<const char*> {
protected:
    Zorvan::CarLighting& Lighting() {
        auto* l = Car().GetNode().GetComponent<Zorvan::CarLighting>();
        EXPECT_NE(l, nullptr);
        return *l;
    }
};

// Braking at 60 km/h lights the brake lamps in the frame the pedal goes down; letting go dims
// them over the fade, half a second.
TEST_P(CarLights, BrakeLampsLightWithThePedalAndDimOverTheFade) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam()));
    Zorvan::CarLighting& lighting = Lighting();
    ASSERT_GE(lighting.BrakeLights.size(), 2u);
    Inputs().acceleration = 1;
    While(20, [&] { return Speed() < 60 * kKmh; });
    Inputs().acceleration = 0;
    for (const auto& lamp : lighting.BrakeLights)
        EXPECT_FALSE(lamp->LightIsOn());
    Inputs().brakeReverse = 1;
    Step();
    for (const auto& lamp : lighting.BrakeLights)
        EXPECT_TRUE(lamp->LightIsOn()) << "within a frame";
    Seconds(0.3f);
    const float lit = lighting.BrakeLights[0]->EmissionColor().r;
    EXPECT_GT(lit, 1.5f);
    Inputs().brakeReverse = 0;
    const float t = While(2, [&] { return lighting.BrakeLights[0]->EmissionColor().r > 0; });
    std::printf("[%s] brake lamp glow %.2f, dark again %.2f s after the pedal\n", GetParam(), lit, t);
    EXPECT_NEAR(t, 0.5f, 0.06f);
}

// The headlight command lights the lamps and their beams; a lamp whose glass breaks goes dark and
// stays dark when switched.
TEST_P(CarLights, HeadlightsLightTheirBeamsAndABrokenOneStaysDark) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam()));
    Zorvan::CarLighting& lighting = Lighting();
    ASSERT_EQ(lighting.MainLights.size(), 2u);
    lighting.SwitchMainLights();
    Seconds(0.2f);
    for (const auto& lamp : lighting.MainLights) {
        EXPECT_TRUE(lamp->LightIsOn());
        ASSERT_TRUE(lamp->LightGO);
        EXPECT_TRUE(lamp->LightGO->GetNode().ActiveInHierarchy());
    }
    Zorvan::LightObject& broken = *lighting.MainLights[0];
    broken.Kill();
    EXPECT_FALSE(broken.LightGO->GetNode().ActiveSelf());
    lighting.SwitchMainLights();
    lighting.SwitchMainLights();
    Seconds(0.2f);
    EXPECT_FALSE(broken.LightIsOn());
    EXPECT_FALSE(broken.LightGO->GetNode().ActiveSelf());
    EXPECT_TRUE(lighting.MainLights[1]->LightIsOn()) << "the other one is whole";
}

// The left indicators blink half a second on, half a second off; hazard blinks both sides together.
TEST_P(CarLights, IndicatorsBlinkAtTheirPeriodAndHazardOnBothSides) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam()));
    Zorvan::CarLighting& lighting = Lighting();
    ASSERT_GE(lighting.LeftTurnLights.size(), 2u);
    ASSERT_GE(lighting.RightTurnLights.size(), 2u);
    auto side = [](const std::vector<host::Ref<Zorvan::LightObject>>& lamps) {
        bool all = true, any = false;
        for (const auto& l : lamps) {
            all = all && l->LightIsOn();
            any = any || l->LightIsOn();
        }
        return all ? '#' : any ? '?' : '.';
    };
    auto pattern = [&](const std::vector<host::Ref<Zorvan::LightObject>>& lamps) {
        std::string p;
        for (int i = 0; i < 8; ++i) {  // a mark every quarter second
            Seconds(0.25f);
            p += side(lamps);
        }
        return p;
    };
    lighting.TurnsEnable(Zorvan::TurnsStates::Left);
    Seconds(0.1f);
    EXPECT_EQ(pattern(lighting.LeftTurnLights), "#..##..#");
    EXPECT_EQ(side(lighting.RightTurnLights), '.');
    lighting.TurnsEnable(Zorvan::TurnsStates::Alarm);
    Seconds(0.1f);
    std::string left, right;
    for (int i = 0; i < 8; ++i) {
        Seconds(0.25f);
        left += side(lighting.LeftTurnLights);
        right += side(lighting.RightTurnLights);
    }
    EXPECT_EQ(left, "#..##..#");
    EXPECT_EQ(right, left) << "both sides together";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CarLights, ::testing::Values("sedan", "hatch"));

}  // namespace
