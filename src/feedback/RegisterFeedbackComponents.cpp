#include "feedback/RegisterFeedbackComponents.h"

#include "feedback/CarLighting.h"
#include "feedback/CarSFX.h"
#include "feedback/VehicleSFX.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterFeedbackComponents(host::ComponentRegistry& registry) {
    registry.Register<CarLighting>("CarLighting");
    registry.Register<VehicleSFX>("VehicleSFX");
    registry.Register<CarSFX>("CarSFX");
}

}  // namespace Zorvan
