/*
 * Declares the call that enters content's components in a registry.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace content {

void RegisterContentComponents(host::ComponentRegistry& registry);

}  // namespace content
