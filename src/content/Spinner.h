#pragma once

#include "host/core/Component.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace content {

// Turns its node at a steady rate, in physics steps so the motion is the same at any frame rate.
class Spinner : public host::Component {
public:
    using host::Component::Component;

    host::Vector3 DegreesPerSecond{0, 90, 0};  // deg/s about local x, y, z

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), host::FieldList(ZORVAN_FIELD(Spinner, DegreesPerSecond)));
    }

    void FixedUpdate() override;
};

}  // namespace content
