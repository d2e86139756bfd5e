#pragma once

#include "host/reflect/EnumInfo.h"

namespace Zorvan {

// What the indicators show.
enum class TurnsStates : int { Off = 0, Left = 1, Right = 2, Alarm = 3 };  // Alarm: hazard lights
ZORVAN_ENUM(TurnsStates, Off, Left, Right, Alarm)

}  // namespace Zorvan
