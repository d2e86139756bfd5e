#pragma once

#include "host/reflect/EnumInfo.h"

namespace Zorvan {

// What kind of vehicle a template is, for authors; the simulation does not branch on it.
enum class VehicleType : int {
    None = 0,
    Car = 1,
    CarWithTrailer = 2,
    Truck = 3,
    Trailer = 4,
    TruckWithTrailer = 5
};
ZORVAN_ENUM(VehicleType, None, Car, CarWithTrailer, Truck, Trailer, TruckWithTrailer)

}  // namespace Zorvan
