#pragma once

#include "host/physics/Collider.h"

namespace host {

// A cylinder with hemispherical ends along one of the node's axes.
class CapsuleCollider final : public Collider {
public:
    Vector3 Center;       // m, node space
    float Radius = 0.5f;  // m
    float Height = 2;     // m, end to end, caps included (never less than 2·Radius)
    int Direction = 1;    // axis: 0 = x, 1 = y, 2 = z

    static constexpr auto Fields() {
        return std::tuple_cat(
            Collider::Fields(),
            FieldList(ZORVAN_FIELD(CapsuleCollider, Center), ZORVAN_FIELD(CapsuleCollider, Radius),
                      ZORVAN_FIELD(CapsuleCollider, Height), ZORVAN_FIELD(CapsuleCollider, Direction)));
    }

    explicit CapsuleCollider(Node& node) : Collider(node) {}

    ColliderShape ShapeType() const override { return ColliderShape::Capsule; }
    Bounds LocalBounds() const override;
};

}  // namespace host
