#pragma once

#include "host/reflect/EnumInfo.h"

namespace Zorvan {

// Unit of displayed speed.
enum class MeasurementSystem : int { KM = 0, Mile = 1 };
ZORVAN_ENUM(MeasurementSystem, KM, Mile)

}  // namespace Zorvan
