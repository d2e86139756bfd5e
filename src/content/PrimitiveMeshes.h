#pragma once

#include <memory>
#include <string_view>

#include "host/mesh/Mesh.h"

namespace host {
class Host;
}

namespace content {

// Unit primitives centred on the origin: a cube of side 1, a sphere of diameter 1, a cylinder of
// diameter 1 and height 2 along y, a 10 x 10 m plane facing up. Faces are wound so that
// Cross(b - a, c - a) points out of the shape, with normals and uvs filled in.
std::shared_ptr<host::Mesh> MakePrimitive(std::string_view name);

// Serves "mesh:cube", "mesh:sphere", "mesh:cylinder" and "mesh:plane" through the host's resources.
void InstallPrimitiveMeshes(host::Host& host);

}  // namespace content
