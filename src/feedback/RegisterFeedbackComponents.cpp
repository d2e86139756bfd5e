#include "feedback/RegisterFeedbackComponents.h"

#include "feedback/CarLighting.h"
#include "feedback/CarSFX.h"
#include "feedback/CarVFX.h"
#include "feedback/LightObject.h"
#include "feedback/VehicleSFX.h"
#include "feedback/VehicleVFX.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterFeedbackComponents(host::ComponentRegistry& registry) {
    registry.Register<CarLighting>("CarLighting");
    registry.Register<VehicleSFX>("VehicleSFX");
    registry.Register<CarSFX>("CarSFX");
    registry.Register<VehicleVFX>("VehicleVFX");
    registry.Register<LightObject>("LightObject");
    registry.Register<CarVFX>("CarVFX");
}

}  // namespace Zorvan
