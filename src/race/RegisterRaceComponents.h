/*
 * Declares the function that adds the race components to a registry.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterRaceComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
