#pragma once

#include <tuple>

#include "host/reflect/Reflect.h"

namespace Zorvan {

// How a drift driver watches the road ahead: one ray between where the car points and where it
// is going.
struct DriftAIConfig {
    float ObstacleHitDistance = 15;  // m, length of the forward ray
    float HitPointHeight = 0.5f;     // m, ray origin in the car's local space
    int ObstacleHitMask = 1 << 8;    // layers the ray hits
    float HitDellayTime = 0.5f;      // s between casts

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(DriftAIConfig, ObstacleHitDistance).Positive(),
                               ZORVAN_FIELD(DriftAIConfig, HitPointHeight).Finite(),
                               ZORVAN_FIELD(DriftAIConfig, ObstacleHitMask),
                               ZORVAN_FIELD(DriftAIConfig, HitDellayTime).AtLeast(0));
    }
};

}  // namespace Zorvan
