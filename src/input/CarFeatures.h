#pragma once

namespace Zorvan {

class CarController;

// What a car has of the features the player's controls work: read from the car's own data, so a
// control whose feature the car lacks can say so, and a car that gains the feature enables it.
struct CarFeatures {
    bool Boost = false;    // a boost reserve (the engine's EnableBoost)
    bool Lights = false;   // lighting (a CarLighting): headlights, indicators, hazard
    bool Trailer = false;  // a trailer coupling (a TrailerConnectorPosition)

    // None of them without a car.
    static CarFeatures Of(const CarController* car);
};

}  // namespace Zorvan
