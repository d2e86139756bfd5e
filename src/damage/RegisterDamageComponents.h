/*
 * Declares the call that adds the damage components to a registry.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterDamageComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
