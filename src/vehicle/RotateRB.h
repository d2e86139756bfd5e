#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// Spins the (kinematic) body on its node at a constant rate about its own axes.
class RotateRB : public host::Component {
public:
    host::Vector3 RotateVelocity;  // deg/s, Euler angles about the body's own axes

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(RotateRB, RotateVelocity).Finite()));
    }

    host::Ref<host::RigidBody> RB;

    explicit RotateRB(host::Node& node) : host::Component(node) {}

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace Zorvan
