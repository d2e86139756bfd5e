#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

// The vehicle body and wheel components under their data names.
void RegisterVehicleComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
