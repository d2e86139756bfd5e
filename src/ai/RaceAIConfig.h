#pragma once

#include <tuple>

#include "host/reflect/Reflect.h"

namespace Zorvan {

// How a race driver treats traffic: how much it defers to a car ahead, and its obstacle rays.
struct RaceAIConfig {
    float Aggressiveness = 0.5f;                // 0: match the car ahead's speed, 1: ignore it
    float ObstacleHitDistance = 15;             // m, corner rays; the centre ray is half as long
    float HitPointHeight = 0.5f;                // m, ray origins in the car's local space
    int ObstacleHitMask = 1 << 8;               // layers the rays hit
    float ChangeHorizontalOffsetSpeed = 3;      // m/s of sideways shift at full urgency
    float OffsetForMainHitPoints = 0.7f;        // m outside the car's width, front corner rays
    float OffsetForMainHitDirections = 0.8f;    // inward lean of the front corner rays
    float OffsetForAdditionalHitPoints = 1.2f;  // m outside the car's width, rear side rays
    float MainHitDellayTime = 0.4f;             // s between casts of the three front rays
    float AdditionalHitDellayTime = 0.6f;       // s between casts of the two rear side rays

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(RaceAIConfig, Aggressiveness).Between(0, 1),
                               ZORVAN_FIELD(RaceAIConfig, ObstacleHitDistance).Positive(),
                               ZORVAN_FIELD(RaceAIConfig, HitPointHeight).Finite(),
                               ZORVAN_FIELD(RaceAIConfig, ObstacleHitMask),
                               ZORVAN_FIELD(RaceAIConfig, ChangeHorizontalOffsetSpeed).AtLeast(0),
                               ZORVAN_FIELD(RaceAIConfig, OffsetForMainHitPoints).Finite(),
                               ZORVAN_FIELD(RaceAIConfig, OffsetForMainHitDirections).Finite(),
                               ZORVAN_FIELD(RaceAIConfig, OffsetForAdditionalHitPoints).Finite(),
                               ZORVAN_FIELD(RaceAIConfig, MainHitDellayTime).AtLeast(0),
                               ZORVAN_FIELD(RaceAIConfig, AdditionalHitDellayTime).AtLeast(0));
    }
};

}  // namespace Zorvan
