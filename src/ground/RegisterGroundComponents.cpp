/*
 * Registers the surface service and the two concrete ground entities; IGroundEntity is left out
 * because its pure virtual method means it cannot be instantiated.
 */
#include "ground/RegisterGroundComponents.h"

#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterGroundComponents(host::ComponentRegistry& registry) {
    registry.Register<GroundDetection>("GroundDetection");
    registry.Register<ObjectGroundEntity>("ObjectGroundEntity");
    registry.Register<TerrainGroundEntity>("TerrainGroundEntity");
}

}  // namespace Zorvan
