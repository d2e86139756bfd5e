/*
 * Drives the car's lighting through its commands alone and reads back the resulting state. One
 * test runs sequences of indicator commands from a table, the other toggles the headlights with
 * and without a lamp. No frame is run in either, so the state must change inside the command call
 * itself.
 */
#include "feedback/CarLighting.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestHost.h"

namespace {

using Zorvan::CarLighting;
using Zorvan::TurnsStates;

TEST(CarLightingTest, IndicatorCommandsSwitchOnReplaceAndRepeatToOff) {
    struct Case {
        const char* name;
        std::vector<TurnsStates> commands;
        TurnsStates state;
    };
    // A command equal to the current state turns the indicators off, and a different one replaces
    // it. Three times Right therefore goes Right, Off, Right.
    const std::vector<Case> cases = {
        {"left", {TurnsStates::Left}, TurnsStates::Left},
        {"left twice", {TurnsStates::Left, TurnsStates::Left}, TurnsStates::Off},
        {"left then right", {TurnsStates::Left, TurnsStates::Right}, TurnsStates::Right},
        {"right then hazard", {TurnsStates::Right, TurnsStates::Alarm}, TurnsStates::Alarm},
        {"hazard twice", {TurnsStates::Alarm, TurnsStates::Alarm}, TurnsStates::Off},
        {"three times", {TurnsStates::Right, TurnsStates::Right, TurnsStates::Right}, TurnsStates::Right},
        {"off while blinking", {TurnsStates::Left, TurnsStates::Off}, TurnsStates::Off},
        {"off while off", {TurnsStates::Off}, TurnsStates::Off},
    };
    for (const Case& c : cases) {
        // A new host and car for each row keep one sequence's final state out of the next.
        test::TestHost t;
        auto* lighting = t.host.CreateNode("Car").AddComponent<CarLighting>();
        EXPECT_EQ(lighting->CurrentTurnsState, TurnsStates::Off);
        for (TurnsStates command : c.commands)
            lighting->TurnsEnable(command);
        EXPECT_EQ(lighting->CurrentTurnsState, c.state) << c.name;
    }
}

TEST(CarLightingTest, TheHeadlightCommandTogglesOnlyACarWithHeadlights) {
    test::TestHost t;
    auto* lighting = t.host.CreateNode("Car").AddComponent<CarLighting>();
    lighting->SwitchMainLights();
    EXPECT_FALSE(lighting->MainLightsIsOn) << "no headlights, nothing to switch";
    host::Node& lamp = t.host.CreateNode("Lamp", &lighting->GetNode());
    // The lamp joins the list by hand; from then on the flag and the lamp's own state must change
    // together.
    lighting->MainLights.emplace_back(lamp.AddComponent<Zorvan::LightObject>());
    for (bool on : {true, false, true}) {
        lighting->SwitchMainLights();
        EXPECT_EQ(lighting->MainLightsIsOn, on);
        EXPECT_EQ(lighting->MainLights[0]->LightIsOn(), on);
    }
    lighting->TurnsEnable(TurnsStates::Alarm);
    EXPECT_TRUE(lighting->MainLightsIsOn) << "the indicators leave the headlights alone";
}

}  // namespace
