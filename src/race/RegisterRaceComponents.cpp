/*
 * Registers the race components with the given registry, each under a string equal to its class
 * name.
 */
#include "race/RegisterRaceComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "race/RaceCheckpoint.h"
#include "race/RaceGrid.h"
#include "race/RaceTracker.h"

namespace Zorvan {

void RegisterRaceComponents(host::ComponentRegistry& registry) {
    registry.Register<RaceCheckpoint>("RaceCheckpoint");
    registry.Register<RaceGrid>("RaceGrid");
    registry.Register<RaceTracker>("RaceTracker");
}

}  // namespace Zorvan
