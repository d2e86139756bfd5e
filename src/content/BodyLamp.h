#pragma once

#include <tuple>

#include "feedback/CarLightType.h"
#include "host/core/Component.h"
#include "host/math/Color.h"
#include "host/reflect/Reflect.h"

namespace content {

// A lamp of a built body: its group and the emission colour its material takes when it is lit
// (the material's own emission stays black while it is off).
class BodyLamp final : public host::Component {
public:
    Zorvan::CarLightType Type = Zorvan::CarLightType::Main;
    host::Color LitColor{1, 1, 1, 1};  // emission when lit; may exceed 1

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), host::FieldList(ZORVAN_FIELD(BodyLamp, Type),
                                                                   ZORVAN_FIELD(BodyLamp, LitColor)));
    }

    explicit BodyLamp(host::Node& node) : Component(node) {}
};

}  // namespace content
