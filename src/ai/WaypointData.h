#pragma once

#include <tuple>

#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/reflect/Reflect.h"

namespace Zorvan {

// One waypoint of a route as authored: where it is, how much road lies beside the line for
// overtaking, and how fast a driver may go there.
struct WaypointData {
    host::Ref<host::Node> Point;
    float OvertakeZoneLeft = 0;   // m of usable road left of the line
    float OvertakeZoneRight = 0;  // m of usable road right of the line
    float SpeedLimit = 0;         // m/s

    WaypointData() = default;
    WaypointData(host::Node* point, float overtakeZoneLeft, float overtakeZoneRight, float speedLimit)
        : Point(point),
          OvertakeZoneLeft(overtakeZoneLeft),
          OvertakeZoneRight(overtakeZoneRight),
          SpeedLimit(speedLimit) {}

    // A waypoint whose node is gone counts as the origin.
    host::Vector3 position() const { return Point ? Point->Position() : host::Vector3{}; }
    host::Vector3 localPosition() const { return Point ? Point->LocalPosition() : host::Vector3{}; }

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(WaypointData, Point),
                               ZORVAN_FIELD(WaypointData, OvertakeZoneLeft).AtLeast(0),
                               ZORVAN_FIELD(WaypointData, OvertakeZoneRight).AtLeast(0),
                               ZORVAN_FIELD(WaypointData, SpeedLimit).Finite());
    }
};

}  // namespace Zorvan
