/*
 * Only forward-declares the registry, so including it pulls in no component headers.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterGameComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
