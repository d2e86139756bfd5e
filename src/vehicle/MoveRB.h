#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// Drives the (kinematic) body on its node back and forth between two points at a constant speed,
// turning round at each end without a pause: a moving platform.
class MoveRB : public host::Component {
public:
    host::Vector3 StartPosition;     // m, the parent's local coordinates (world without a parent)
    host::Vector3 EndPosition;       // m, the same coordinates
    float Speed = 10;                // m/s
    bool UseRBMovePosition = false;  // interpolated kinematic move instead of setting the position

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(MoveRB, StartPosition).Finite(),
                            ZORVAN_FIELD(MoveRB, EndPosition).Finite(),
                            ZORVAN_FIELD(MoveRB, Speed).AtLeast(0), ZORVAN_FIELD(MoveRB, UseRBMovePosition)));
    }

    // ---- Run-time state ----
    host::Vector3 GlobalStartPosition;  // fixed when it starts
    host::Vector3 GlobalEndPosition;
    host::Vector3 TargetPosition;  // the end currently travelled to
    host::Ref<host::RigidBody> RB;

    explicit MoveRB(host::Node& node) : host::Component(node) {}

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace Zorvan
