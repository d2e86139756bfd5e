#pragma once

#include <tuple>

#include "host/reflect/Reflect.h"

namespace Zorvan {

// What every AI driver is tuned by: target speeds, where it aims and looks ahead, how it steers,
// and when it gives up on being stuck.
struct BaseAIConfig {
    float MaxSpeed = 80;                       // m/s, highest target speed
    float MinSpeed = 6;                        // m/s, reached at a look angle of LookAngleSppedFactor
    float SetSteerAngleMultiplayer = 2;        // angle to the aim point -> steering command
    float OffsetToTargetPoint = 5;             // m ahead of the progress to the aim point at rest
    float SpeedFactorToTargetPoint = 0.5f;     // extra m of aim per m/s
    float OffsetTurnPrediction = 11;           // m ahead of the progress to the look-ahead point at rest
    float SpeedFactorToTurnPrediction = 0.6f;  // extra m of look-ahead per m/s
    float LookAngleSppedFactor = 30;           // deg
    float ReverceWaitTime = 2;                 // s stuck before reacting
    float ReverceTime = 2;                     // s spent reversing
    float BetweenReverceTimeForReset = 6;      // s after a reverse in which a new stuck resets the car

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(BaseAIConfig, MaxSpeed).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, MinSpeed).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, SetSteerAngleMultiplayer).Finite(),
                               ZORVAN_FIELD(BaseAIConfig, OffsetToTargetPoint).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, SpeedFactorToTargetPoint).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, OffsetTurnPrediction).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, SpeedFactorToTurnPrediction).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, LookAngleSppedFactor).Positive(),
                               ZORVAN_FIELD(BaseAIConfig, ReverceWaitTime).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, ReverceTime).AtLeast(0),
                               ZORVAN_FIELD(BaseAIConfig, BetweenReverceTimeForReset).AtLeast(0));
    }
};

}  // namespace Zorvan
