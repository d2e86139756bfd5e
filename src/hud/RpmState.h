#pragma once

#include "host/reflect/EnumInfo.h"

namespace Zorvan {

// How close the engine is to its rev limiter, as the display colours it.
enum class RpmState : int { Low = 0, Medium = 1, High = 2 };
ZORVAN_ENUM(RpmState, Low, Medium, High)

}  // namespace Zorvan
