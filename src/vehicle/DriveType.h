#pragma once

#include "host/reflect/EnumInfo.h"

namespace Zorvan {

// Drive layout, for authors only: the wheels' DriveWheel flags decide which wheels get torque.
enum class DriveType : int { FWD = 0, RWD = 1, AWD = 2 };
ZORVAN_ENUM(DriveType, FWD, RWD, AWD)

}  // namespace Zorvan
