/*
 * Reads a car's features afresh from its current data on each call, keeping nothing between calls.
 */
#include "input/CarFeatures.h"

#include "feedback/CarLighting.h"
#include "host/core/Node.h"
#include "vehicle/CarController.h"

namespace Zorvan {

CarFeatures CarFeatures::Of(const CarController* car) {
    CarFeatures features;
    if (!car) return features;
    features.Boost = car->Engine.EnableBoost;
    // Having the component is enough; its settings are not looked at.
    features.Lights = car->GetNode().GetComponent<CarLighting>() != nullptr;
    features.Trailer = static_cast<bool>(car->TrailerConnectorPosition);
    return features;
}

}  // namespace Zorvan
