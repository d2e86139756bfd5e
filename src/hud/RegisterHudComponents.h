/*
 * Declares the HUD registration, needing only a forward declaration of the registry.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterHudComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
