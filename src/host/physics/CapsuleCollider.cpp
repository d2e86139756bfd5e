/*
 * Computes the capsule's enclosing box in node space.
 */
#include "host/physics/CapsuleCollider.h"

namespace host {

Bounds CapsuleCollider::LocalBounds() const {
    Vector3 size{2 * Radius, 2 * Radius, 2 * Radius};
    // Any Direction outside 0 to 2 falls back to y.
    const int axis = Direction < 0 || Direction > 2 ? 1 : Direction;
    size[axis] = Height > 2 * Radius ? Height : 2 * Radius;
    return Bounds(Center, size);
}

}  // namespace host
