#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Reflect.h"

namespace content {

enum class BodyEnd { Nose, Tail };
ZORVAN_ENUM(BodyEnd, Nose, Tail)

// Keeps a car's node (a hitch, an exhaust, a headlight beam) at its place on the body when a
// template that extends the car gives it a longer or shorter body: the node was placed for a body
// whose nose or tail stands at z = `At`, and the fit moves it along the car by the difference.
class BodyAnchor final : public host::Component {
public:
    BodyEnd To = BodyEnd::Tail;
    float At = 0;     // m, car coordinates
    float Moved = 0;  // m the fit has moved it: a copy of a fitted car is not moved again

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(BodyAnchor, To), ZORVAN_FIELD(BodyAnchor, At),
                                              ZORVAN_FIELD(BodyAnchor, Moved)));
    }

    explicit BodyAnchor(host::Node& node) : Component(node) {}
};

}  // namespace content
