/*
 * Declares the one call that adds the AI components and config assets to a registry.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterAIComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
