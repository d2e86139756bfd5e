#include "damage/RegisterDamageComponents.h"

#include "damage/GlassDO.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterDamageComponents(host::ComponentRegistry& registry) {
    registry.Register<GlassDO>("GlassDO");
}

}  // namespace Zorvan
