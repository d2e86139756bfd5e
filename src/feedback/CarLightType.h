#pragma once

#include "host/reflect/EnumInfo.h"

namespace Zorvan {

// The group a lamp belongs to: what switches it on.
enum class CarLightType : int { Main = 0, Brake = 1, TurnLeft = 2, TurnRight = 3, Reverse = 4 };
ZORVAN_ENUM(CarLightType, Main, Brake, TurnLeft, TurnRight, Reverse)

}  // namespace Zorvan
