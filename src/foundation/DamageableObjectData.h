#pragma once

#include "foundation/DamageableObject.h"
#include "host/core/Ref.h"

namespace Zorvan {

// Collects the damage one collision offers a part and deals only the strongest offer.
class DamageableObjectData {
public:
    host::Ref<Zorvan::DamageableObject> DamageableObject;
    float Damage = 0;

    explicit DamageableObjectData(host::Ref<Zorvan::DamageableObject> part);

    // Keeps the larger of the current and the offered damage.
    void TrySetMaxDamage(float damage);
    // Deals the kept damage (when positive and the part still exists), then starts over at 0.
    void ApplyDamage();
};

}  // namespace Zorvan
