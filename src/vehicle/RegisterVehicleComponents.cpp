/*
 * Adds ten vehicle component classes to the registry it is given, each under a fixed string name.
 */
#include "vehicle/RegisterVehicleComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "vehicle/AerodynamicForce.h"
#include "vehicle/BikeController.h"
#include "vehicle/BikeWheel.h"
#include "vehicle/CarController.h"
#include "vehicle/MoveRB.h"
#include "vehicle/RotateRB.h"
#include "vehicle/SetCOMRB.h"
#include "vehicle/TrailerController.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

void RegisterVehicleComponents(host::ComponentRegistry& registry) {
    // The strings are written out separately from the class names, so renaming a class leaves its
    // registered name as it was, while editing a string changes the name that data must use.
    registry.Register<VehicleController>("VehicleController");
    registry.Register<Wheel>("Wheel");
    registry.Register<CarController>("CarController");
    registry.Register<TrailerController>("TrailerController");
    registry.Register<BikeController>("BikeController");
    registry.Register<BikeWheel>("BikeWheel");
    registry.Register<AerodynamicForce>("AerodynamicForce");
    registry.Register<SetCOMRB>("SetCOMRB");
    registry.Register<MoveRB>("MoveRB");
    registry.Register<RotateRB>("RotateRB");
}

}  // namespace Zorvan
