/*
 * Keeps the list of a host's routes and turns a distance along a route into a curve position with
 * blended overtaking zones and speed limit. Awake registers the route, caches the waypoint
 * positions with their cumulative chord lengths and clamps the limits. Queries then take positions
 * from that cache, but zones and limits from the waypoints themselves. Each query also leaves its
 * segment in the route's own members, so one route can't serve two threads at once.
 */
#include "ai/AIPath.h"

#include <algorithm>
#include <cmath>

#include "host/core/Host.h"
#include "host/math/Mathf.h"

namespace Zorvan {

namespace {

struct RouteRegistry {
    std::vector<host::Ref<AIPath>> paths;
    host::Ref<AIPath> first;
};

RouteRegistry* Registry() {
    host::Host* h = host::Host::Current();
    return h ? &h->Statics<RouteRegistry>() : nullptr;
}

}  // namespace

std::vector<host::Ref<AIPath>>& AIPath::AIPaths() {
    // The function returns a reference, so calls without a current host need a list to refer to;
    // they all share this one.
    static std::vector<host::Ref<AIPath>> none;
    RouteRegistry* r = Registry();
    return r ? r->paths : none;
}

AIPath* AIPath::FirstPath() {
    RouteRegistry* r = Registry();
    return r ? r->first.Get() : nullptr;
}

void AIPath::SetFirstPath(AIPath* path) {
    if (RouteRegistry* r = Registry()) r->first = path;
}

std::vector<host::Ref<AIPath>>& AIPath::AIPaths(host::Host& host) {
    return host.Statics<RouteRegistry>().paths;
}

AIPath* AIPath::FirstPath(host::Host& host) {
    return host.Statics<RouteRegistry>().first.Get();
}

void AIPath::SetFirstPath(host::Host& host, AIPath* path) {
    host.Statics<RouteRegistry>().first = path;
}

void AIPath::Awake() {
    RouteRegistry& registry = GetHost().Statics<RouteRegistry>();
    // Purging comes before the empty test, so destroyed routes don't keep the next one to wake
    // from becoming the default.
    std::erase_if(registry.paths, [](const host::Ref<AIPath>& p) { return !p; });
    if (registry.paths.empty()) registry.first = this;
    registry.paths.emplace_back(this);

    if (Waypoints.size() >= 2) CachePositionsAndDistances();
    PointsCount = static_cast<int>(Waypoints.size());
    for (WaypointData& w : Waypoints)
        w.SpeedLimit = host::Mathf::Clamp(w.SpeedLimit, 0.0f, MaxSpeedLimit);
}

host::Node* AIPath::GetLastPoint() const {
    return Waypoints.empty() ? nullptr : Waypoints.back().Point.Get();
}

void AIPath::CachePositionsAndDistances() {
    Points.clear();
    Distances.clear();
    const std::size_t n = Waypoints.size();
    float sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const host::Vector3 p = Waypoints[k].position();
        Points.push_back(p);
        Distances.push_back(sum);
        // The last pass adds the chord back to the first waypoint, which only a looped route
        // stores. A square with 10 m sides gets 0, 10, 20, 30 and, if looped, 40.
        sum += host::Distance(p, Waypoints[(k + 1) % n].position());
    }
    if (LoopedPath && n > 0) {
        Distances.push_back(sum);
        Points.push_back(Waypoints[0].position());
    }
    length_ = Distances.empty() ? 0 : Distances.back();
}

host::Vector3 AIPath::CatmullRom(const host::Vector3& p0, const host::Vector3& p1, const host::Vector3& p2,
                                 const host::Vector3& p3, float i) {
    const float i2 = i * i;
    const float i3 = i2 * i;
    // Gives p1 at i = 0 and p2 at i = 1; p0 and p3 only shape the bend between them.
    return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i3);
}

host::Vector3 AIPath::GetRoutePosition(float dist, float& overtakeZoneLeft, float& overtakeZoneRight,
                                       float& speedLimit) {
    const int n = PointsCount;
    // Not prepared: no curve to follow, only the one waypoint there may be.
    if (n < 2 || Distances.empty()) {
        const WaypointData* only = Waypoints.empty() ? nullptr : &Waypoints.front();
        overtakeZoneLeft = only ? only->OvertakeZoneLeft : 0;
        overtakeZoneRight = only ? only->OvertakeZoneRight : 0;
        speedLimit = only ? only->SpeedLimit : 0;
        return only ? only->position() : host::Vector3{};
    }
    float d;
    // Rounding down wraps negative distances too: -5 on a 40 m loop becomes 35.
    if (LoopedPath) {
        // A loop of zero length (every waypoint on one spot) has only the one place to be.
        d = length_ > 0 && std::isfinite(dist) ? dist - std::floor(dist / length_) * length_ : 0;
        if (d >= length_) d = 0;  // rounding of a distance just below a whole lap
    } else {
        d = std::min(dist, length_);
    }
    // On an open route std::min passes a NaN distance through, and the search below needs a value
    // that can be ordered.
    if (std::isnan(d)) d = 0;

    // Distances is sorted, so the segment is found by bisection, not by a scan of the route.
    const int count = static_cast<int>(Distances.size());
    const int i =
        static_cast<int>(std::upper_bound(Distances.begin(), Distances.end(), d) - Distances.begin());
    P1n = (n + i - 1) % n;
    P2n = i % n;
    // Uses i % count, not P2n: on a loop's closing segment P2n is 0, whose distance is 0, while
    // entry i holds the full lap.
    I = host::Mathf::InverseLerp(Distances[P1n], Distances[i % count], d);
    overtakeZoneLeft = host::Mathf::Lerp(Waypoints[P1n].OvertakeZoneLeft, Waypoints[P2n].OvertakeZoneLeft, I);
    overtakeZoneRight =
        host::Mathf::Lerp(Waypoints[P1n].OvertakeZoneRight, Waypoints[P2n].OvertakeZoneRight, I);
    speedLimit = host::Mathf::Lerp(Waypoints[P1n].SpeedLimit, Waypoints[P2n].SpeedLimit, I);
    if (LoopedPath) {
        P3n = (i + 1) % n;
        P0n = (n + i - 2) % n;
    } else {
        // An open route has no neighbour beyond its ends, so the end waypoint is used twice there.
        P0n = std::max(i - 2, 0) % n;
        P3n = std::min(i + 1, static_cast<int>(Points.size()) - 1);
    }
    P0 = Points[P0n];
    P1 = Points[P1n];
    P2 = Points[P2n];
    P3 = Points[P3n];
    return CatmullRom(P0, P1, P2, P3, I);
}

RoutePoint AIPath::GetRoutePoint(float dist) {
    float left = 0, right = 0, limit = 0;
    const host::Vector3 position = GetRoutePosition(dist, left, right, limit);
    float ignored = 0;
    // This second query overwrites the working members, which afterwards describe the point 0.1 m
    // ahead.
    const host::Vector3 ahead = GetRoutePosition(dist + 0.1f, ignored, ignored, ignored);
    const host::Vector3 delta = ahead - position;
    const host::Vector3 direction = delta.SqrMagnitude() > 0 ? delta.Normalized() : host::Vector3{};
    return {position, direction, left, right, limit};
}

}  // namespace Zorvan
