#pragma once

#include <tuple>

#include "host/reflect/Reflect.h"

namespace Zorvan {

// How a chaser notices its target: at once within VisibilityAreaIgnoreObstacle, else by a clear
// line of sight ahead, checked every HitDellayTime.
struct PursuitAIConfig {
    int ObstacleHitMask = (1 << 0) | (1 << 8) | (1 << 10) | (1 << 11) | (1 << 12) | (1 << 13) | (1 << 15) |
                          (1 << 17);          // layers the sight ray hits
    float HitPointHeight = 0.5f;              // m added (world up) to the sight ray's origin
    float VisibilityArea = 150;               // m, length of the sight ray
    float VisibilityAreaIgnoreObstacle = 30;  // m within which no sight is needed
    float HitDellayTime = 5;                  // s between sight checks

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(PursuitAIConfig, ObstacleHitMask),
                               ZORVAN_FIELD(PursuitAIConfig, HitPointHeight).Finite(),
                               ZORVAN_FIELD(PursuitAIConfig, VisibilityArea).Positive(),
                               ZORVAN_FIELD(PursuitAIConfig, VisibilityAreaIgnoreObstacle).AtLeast(0),
                               ZORVAN_FIELD(PursuitAIConfig, HitDellayTime).AtLeast(0));
    }
};

}  // namespace Zorvan
