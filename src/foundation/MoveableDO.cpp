/*
 * Shifts a part by adding the given displacement to its node's local position, so repeated calls
 * accumulate.
 */
#include "foundation/MoveableDO.h"

#include "host/core/Node.h"

namespace Zorvan {

void MoveableDO::MoveObject(const host::Vector3& damageVelocity) {
    host::Node& node = GetNode();
    node.SetLocalPosition(node.LocalPosition() + damageVelocity);
}

}  // namespace Zorvan
