#pragma once

#include <string_view>
#include <vector>

#include "host/math/Vector3.h"

namespace host {
class Host;
class Node;
}  // namespace host

namespace Zorvan {
class AIPath;
}

namespace content {

// Pieces the generated scenes are built from: unit cubes scaled into walls, blocks and paint.
// Everything is placed in world space under `parent`, heading `yaw` degrees (0 = +z).

// A solid box on the static-world layer, drawn with `material`.
host::Node& AddBlock(host::Host& h, host::Node& parent, std::string_view name, const host::Vector3& centre,
                     const host::Vector3& size, float yaw, std::string_view material);
// A flat mark painted on the ground (drawn only, nothing to hit): `size` is its width (x) and
// length (z); it sits a few millimetres above y = 0 so it never fights the ground for depth.
host::Node& AddPaint(host::Host& h, host::Node& parent, const host::Vector3& centre, float width,
                     float length, float yaw, std::string_view material);
// Dashes of paint along a polyline, `dash` long every `period` metres.
void PaintDashes(host::Host& h, host::Node& parent, const std::vector<host::Vector3>& line, bool closed,
                 float width, float dash, float period, std::string_view material);
// A drawn floor (no collider) of `sizeX` x `sizeZ` metres centred at `centre`; a few millimetres
// up it covers the ground under it, paint still on top.
host::Node& AddFloor(host::Host& h, host::Node& parent, const host::Vector3& centre, float sizeX, float sizeZ,
                     std::string_view material);
// The infinite flat ground (y = 0), drawn over `sizeX` x `sizeZ` metres centred at `centre`.
host::Node& AddGround(host::Host& h, host::Node& parent, const host::Vector3& centre, float sizeX,
                      float sizeZ, std::string_view material);
// A looped or open route through `points`, each with overtaking zones of `zone` metres either side
// and the limit `limits[k]` (m/s); drivers without settings of their own take `config`.
Zorvan::AIPath& AddRoute(host::Host& h, host::Node& parent, std::string_view name,
                         const std::vector<host::Vector3>& points, const std::vector<float>& limits,
                         bool looped, float zone, std::string_view config);

}  // namespace content
