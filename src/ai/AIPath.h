#pragma once

#include <tuple>
#include <vector>

#include "ai/BaseAIConfigAsset.h"
#include "ai/RoutePoint.h"
#include "ai/WaypointData.h"
#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Reflect.h"

namespace host {
class Host;
}

namespace Zorvan {

// A route for AI drivers: waypoints in driving order, open or looped, read as a uniform
// Catmull-Rom curve and queried by distance along it. Distances are chord lengths between
// waypoints. The geometry is fixed when the route wakes; waypoints moved later are not re-read.
class AIPath : public host::Component {
public:
    bool LoopedPath = true;
    float MaxSpeedLimit = 150;  // m/s, applied to every waypoint's SpeedLimit when the route wakes
    // Settings for drivers on this route that have none of their own.
    host::AssetRef<GameBalance::BaseAIConfigAsset> AIConfigAsset;
    std::vector<WaypointData> Waypoints;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(AIPath, LoopedPath),
                               ZORVAN_FIELD(AIPath, MaxSpeedLimit).AtLeast(0),
                               ZORVAN_FIELD(AIPath, AIConfigAsset), ZORVAN_FIELD(AIPath, Waypoints));
    }

    // ---- Run-time state ----
    int PointsCount = 0;
    std::vector<host::Vector3> Points;  // waypoint positions; a looped route repeats the first at the end
    std::vector<float> Distances;       // m, cumulative chord length to each entry of Points
    // Working state of the last query; overwritten by every call.
    int P0n = 0, P1n = 0, P2n = 0, P3n = 0;
    float I = 0;
    host::Vector3 P0, P1, P2, P3;

    explicit AIPath(host::Node& node) : host::Component(node) {}

    float Length() const { return length_; }
    // The last waypoint's node, or none.
    host::Node* GetLastPoint() const;

    // Position, direction, overtaking zones and speed limit at `dist` metres along the route. A
    // looped route wraps any distance; an open one stops at its end (direction zero there). A route
    // with fewer than two waypoints answers with its one waypoint (or the origin) and no direction.
    RoutePoint GetRoutePoint(float dist);
    host::Vector3 GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                   float& speedLimit);
    static host::Vector3 CatmullRom(const host::Vector3& p0, const host::Vector3& p1, const host::Vector3& p2,
                                    const host::Vector3& p3, float i);
    void CachePositionsAndDistances();

    // The registry of the host's routes. It outlives scenes; destroyed routes read empty until the
    // next route to wake purges them.
    // The no-argument forms read the host whose frame is running (none outside one).
    static std::vector<host::Ref<AIPath>>& AIPaths();
    static std::vector<host::Ref<AIPath>>& AIPaths(host::Host& host);
    // The route that registered while the registry was empty: the default route. May name a
    // destroyed route (reads none) until a new one registers.
    static AIPath* FirstPath();
    static AIPath* FirstPath(host::Host& host);
    static void SetFirstPath(AIPath* path);
    static void SetFirstPath(host::Host& host, AIPath* path);

    void Awake() override;

private:
    float length_ = 0;
};

}  // namespace Zorvan
