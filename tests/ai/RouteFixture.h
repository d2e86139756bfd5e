#pragma once

#include <vector>

#include "ai/AIPath.h"
#include "ai/WaypointData.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Vector3.h"

namespace ai_test {

struct Waypoint {
    host::Vector3 at;
    float left = 0;
    float right = 0;
    float limit = 30;
};

// A route of waypoint nodes under one root, woken once every waypoint is in place.
inline Zorvan::AIPath& BuildRoute(host::Host& host, const std::vector<Waypoint>& points, bool looped = true,
                                  const char* name = "Route") {
    host::Host::AwakeBatch batch(host);
    host::Node& root = host.CreateNode(name);
    auto* path = root.AddComponent<Zorvan::AIPath>();
    path->LoopedPath = looped;
    for (const Waypoint& w : points) {
        host::Node& node = host.CreateNode("Waypoint", &root);
        node.SetPosition(w.at);
        path->Waypoints.emplace_back(&node, w.left, w.right, w.limit);
    }
    return *path;
}

// A square loop on the ground driven clockwise seen from above (right turns at every corner):
// (0,0,0), (0,0,s), (s,0,s), (s,0,0).
inline std::vector<Waypoint> Square(float side, float limit = 30) {
    return {{{0, 0, 0}, 0, 0, limit},
            {{0, 0, side}, 0, 0, limit},
            {{side, 0, side}, 0, 0, limit},
            {{side, 0, 0}, 0, 0, limit}};
}

}  // namespace ai_test
