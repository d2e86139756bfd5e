#pragma once

#include "host/math/Vector3.h"

namespace Zorvan {

// What a route says about one distance along it.
struct RoutePoint {
    host::Vector3 Position;
    host::Vector3 Direction;  // unit length; zero at the end of an open route
    float OvertakeZoneLeft = 0;
    float OvertakeZoneRight = 0;
    float SpeedLimit = 0;  // m/s

    RoutePoint() = default;
    RoutePoint(const host::Vector3& position, const host::Vector3& direction, float overtakeZoneLeft,
               float overtakeZoneRight, float speedLimit)
        : Position(position),
          Direction(direction),
          OvertakeZoneLeft(overtakeZoneLeft),
          OvertakeZoneRight(overtakeZoneRight),
          SpeedLimit(speedLimit) {}
};

}  // namespace Zorvan
