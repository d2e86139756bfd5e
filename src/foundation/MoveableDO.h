#pragma once

#include <tuple>

#include "foundation/DamageableObject.h"
#include "host/math/Vector3.h"

namespace Zorvan {

// A damageable part that a hit also shifts (bumpers, body panels, bike wheels).
class MoveableDO : public DamageableObject {
public:
    static constexpr auto Fields() { return DamageableObject::Fields(); }

    explicit MoveableDO(host::Node& node) : DamageableObject(node) {}

    // Adds the displacement to the part's local position.
    virtual void MoveObject(const host::Vector3& damageVelocity);
};

}  // namespace Zorvan
