#pragma once

#include "host/physics/Collider.h"

namespace host {

// A box in the node's axes.
class BoxCollider final : public Collider {
public:
    Vector3 Center;         // m, node space
    Vector3 Size{1, 1, 1};  // m, full edge lengths before the node's scale

    static constexpr auto Fields() {
        return std::tuple_cat(Collider::Fields(),
                              FieldList(ZORVAN_FIELD(BoxCollider, Center), ZORVAN_FIELD(BoxCollider, Size)));
    }

    explicit BoxCollider(Node& node) : Collider(node) {}

    ColliderShape ShapeType() const override { return ColliderShape::Box; }
    Bounds LocalBounds() const override { return Bounds(Center, Size); }
};

}  // namespace host
