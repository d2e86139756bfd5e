#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// Moves the centre of mass of the rigid body on its node once, when it starts.
class SetCOMRB : public host::Component {
public:
    host::Vector3 ComPos;  // m, the body's local coordinates

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(SetCOMRB, ComPos).Finite()));
    }

    explicit SetCOMRB(host::Node& node) : host::Component(node) {}

    void Start() override;
};

}  // namespace Zorvan
