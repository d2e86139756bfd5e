#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

// Registers the damage controller, glass and detachable parts under their data names.
void RegisterDamageComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
