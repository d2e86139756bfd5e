/*
 * Declares the camera registration call, with the registry only forward-declared.
 */
#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterCameraComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
