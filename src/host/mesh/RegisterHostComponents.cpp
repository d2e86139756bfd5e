/*
 * Makes MeshFilter known to the given registry under its own name.
 */
#include "host/mesh/RegisterHostComponents.h"

#include "host/mesh/MeshFilter.h"
#include "host/reflect/ComponentRegistry.h"

namespace host {

void RegisterHostComponents(ComponentRegistry& registry) {
    registry.Register<MeshFilter>("MeshFilter");
}

}  // namespace host
