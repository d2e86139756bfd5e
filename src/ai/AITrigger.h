#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/Reflect.h"

namespace Zorvan {

// A trigger volume along a route in which AI drivers may boost.
class AITrigger : public host::Component {
public:
    float BoostProbability = 0;  // chance, 0..1, that a driver entering the volume boosts

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(AITrigger, BoostProbability).Between(0, 1));
    }

    explicit AITrigger(host::Node& node) : host::Component(node) {}

    bool Boost() const { return BoostProbability > 0; }
};

}  // namespace Zorvan
