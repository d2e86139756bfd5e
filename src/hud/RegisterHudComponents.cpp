#include "hud/RegisterHudComponents.h"

#include "host/ComponentRegistry.h"

namespace Zorvan {

void RegisterHudComponents(host::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace Zorvan
