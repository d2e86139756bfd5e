#pragma once

#include <optional>
#include <string>

#include "app/Game.h"

namespace app {

// The two acceleration figures of `cartest` (same places, same manoeuvres).
struct CarFigures {
    bool ok = false;                 // the car could be placed
    std::optional<float> zeroTo100;  // s
    float topSpeed = 0;              // km/h
};
CarFigures MeasureAcceleration(const GameOptions& options, const std::string& car);

}  // namespace app
