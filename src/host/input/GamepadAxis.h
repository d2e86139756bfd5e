#pragma once

#include "host/reflect/EnumInfo.h"

namespace host {

// A gamepad's analog controls, in SDL's game-controller order (offset by one for None). Sticks
// read -1..1 with +y up (pushed away from the player); triggers read 0..1.
enum class GamepadAxis : int { None, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

ZORVAN_ENUM(GamepadAxis, None, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)

inline constexpr int GamepadAxisCount = 6;

// 0 for LeftX; only for axes other than None.
constexpr int GamepadAxisIndex(GamepadAxis axis) {
    return static_cast<int>(axis) - 1;
}

}  // namespace host
