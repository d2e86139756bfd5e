#include "vehicle/RegisterVehicleComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

void RegisterVehicleComponents(host::ComponentRegistry& registry) {
    registry.Register<VehicleController>("VehicleController");
    registry.Register<Wheel>("Wheel");
    registry.Register<CarController>("CarController");
}

}  // namespace Zorvan
