/*
 * Declares the input registration, needing only a forward declaration of the registry.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterInputComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
