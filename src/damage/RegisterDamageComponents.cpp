/*
 * Enters the three damage components in the registry it is given, pairing each class with a text
 * name spelled like the class.
 */
#include "damage/RegisterDamageComponents.h"

#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterDamageComponents(host::ComponentRegistry& registry) {
    registry.Register<GlassDO>("GlassDO");
    registry.Register<VehicleDamageController>("VehicleDamageController");
    registry.Register<DetachableObject>("DetachableObject");
}

}  // namespace Zorvan
