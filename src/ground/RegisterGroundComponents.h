/*
 * Declares the ground registration against a forward-declared registry, keeping component headers
 * out.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterGroundComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
