#pragma once

#include "host/physics/Collider.h"

namespace host {

// The infinite plane through the node's origin with the node's up axis as its normal: ground.
// Static geometry only (a plane in a body's hierarchy is ignored, with a warning).
class PlaneCollider final : public Collider {
public:
    explicit PlaneCollider(Node& node) : Collider(node) {}

    ColliderShape ShapeType() const override { return ColliderShape::Plane; }
    // A large thin box standing in for "everywhere".
    Bounds LocalBounds() const override { return Bounds({}, Vector3{2e5f, 0, 2e5f}); }
};

}  // namespace host
