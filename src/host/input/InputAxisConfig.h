#pragma once

#include <string>

#include "host/input/GamepadAxis.h"
#include "host/input/KeyCode.h"
#include "host/reflect/Fields.h"

namespace host {

// One named axis of the input map. A named button is an axis bound only to positive keys. Key
// slots take keyboard keys, mouse buttons or gamepad buttons alike. Entries sharing a name
// combine: the one reading the largest magnitude wins.
struct InputAxisConfig {
    std::string Name;
    KeyCode Positive = KeyCode::None;
    KeyCode Negative = KeyCode::None;
    KeyCode AltPositive = KeyCode::None;
    KeyCode AltNegative = KeyCode::None;
    KeyCode GamepadPositive = KeyCode::None;
    KeyCode GamepadNegative = KeyCode::None;
    GamepadAxis Axis = GamepadAxis::None;          // read as it is, after the dead zone
    GamepadAxis NegativeAxis = GamepadAxis::None;  // subtracted from Axis (two triggers as one pedal)
    float Gravity = 3;                             // units per second back to 0 once the keys are released
    float Sensitivity = 3;                         // units per second towards a held key's direction
    float Dead = 0.001f;  // analog readings below this are 0; the rest is rescaled to 0..1
    bool Snap = false;    // a key of the opposite direction restarts from 0 at once
    bool Invert = false;
    int Player = 0;  // gamepad player index (1, 2, ...) its gamepad bindings read; 0: any pad

    static constexpr auto Fields() {
        return FieldList(
            ZORVAN_FIELD(InputAxisConfig, Name).MinCount(1), ZORVAN_FIELD(InputAxisConfig, Positive),
            ZORVAN_FIELD(InputAxisConfig, Negative), ZORVAN_FIELD(InputAxisConfig, AltPositive),
            ZORVAN_FIELD(InputAxisConfig, AltNegative), ZORVAN_FIELD(InputAxisConfig, GamepadPositive),
            ZORVAN_FIELD(InputAxisConfig, GamepadNegative), ZORVAN_FIELD(InputAxisConfig, Axis),
            ZORVAN_FIELD(InputAxisConfig, NegativeAxis), ZORVAN_FIELD(InputAxisConfig, Gravity).AtLeast(0),
            ZORVAN_FIELD(InputAxisConfig, Sensitivity).AtLeast(0),
            ZORVAN_FIELD(InputAxisConfig, Dead).Between(0, 1), ZORVAN_FIELD(InputAxisConfig, Snap),
            ZORVAN_FIELD(InputAxisConfig, Invert), ZORVAN_FIELD(InputAxisConfig, Player).AtLeast(0));
    }
};

}  // namespace host
