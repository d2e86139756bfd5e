#pragma once

#include "host/core/Ref.h"
#include "host/math/Vector3.h"

namespace host {

class Collider;
class RigidBody;

// Where a ray or a sweep met a collider.
struct RaycastHit {
    Vector3 point;       // world
    Vector3 normal;      // unit surface normal at the hit, facing the ray
    float distance = 0;  // m from the origin along the direction
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;  // the body the collider belongs to; empty for static geometry
    int triangleIndex = -1;    // mesh and terrain colliders; -1 otherwise
};

}  // namespace host
