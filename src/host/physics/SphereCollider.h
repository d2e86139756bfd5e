#pragma once

#include "host/physics/Collider.h"

namespace host {

// A sphere; a non-uniform node scale uses its largest axis.
class SphereCollider final : public Collider {
public:
    Vector3 Center;       // m, node space
    float Radius = 0.5f;  // m

    static constexpr auto Fields() {
        return std::tuple_cat(Collider::Fields(), FieldList(ZORVAN_FIELD(SphereCollider, Center),
                                                            ZORVAN_FIELD(SphereCollider, Radius)));
    }

    explicit SphereCollider(Node& node) : Collider(node) {}

    ColliderShape ShapeType() const override { return ColliderShape::Sphere; }
    Bounds LocalBounds() const override {
        return Bounds(Center, Vector3{2 * Radius, 2 * Radius, 2 * Radius});
    }
};

}  // namespace host
