#include "camera/RegisterCameraComponents.h"

#include "host/ComponentRegistry.h"

namespace Zorvan {

void RegisterCameraComponents(host::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace Zorvan
