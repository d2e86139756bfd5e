/*
 * Registers MeshFilter as a component under its class name.
 */
#include "host/RegisterHostComponents.h"

#include "host/ComponentRegistry.h"
#include "host/MeshFilter.h"

namespace host {

void RegisterHostComponents(ComponentRegistry& registry) {
    registry.Register<MeshFilter>("MeshFilter");
}

}  // namespace host
