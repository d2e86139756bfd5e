#pragma once

#include <tuple>

#include "host/reflect/Fields.h"

namespace host {

// Surface of a collider. Two touching surfaces use the mean of their values.
struct PhysicsMaterial {
    float Friction = 0.6f;  // Coulomb coefficient, 0 = ice
    float Bounciness = 0;   // restitution, 0 = no bounce, 1 = keeps all normal speed

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(PhysicsMaterial, Friction), ZORVAN_FIELD(PhysicsMaterial, Bounciness));
    }

    friend bool operator==(const PhysicsMaterial&, const PhysicsMaterial&) = default;
};

}  // namespace host
