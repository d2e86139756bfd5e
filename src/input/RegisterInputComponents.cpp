#include "input/RegisterInputComponents.h"

#include "host/ComponentRegistry.h"

namespace Zorvan {

void RegisterInputComponents(host::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace Zorvan
