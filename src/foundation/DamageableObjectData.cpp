/*
 * Keeps a running maximum, so offers of 10, 25 and 15 reach the part as a single SetDamage(25),
 * and a NaN offer is ignored.
 */
#include "foundation/DamageableObjectData.h"

#include <utility>

namespace Zorvan {

DamageableObjectData::DamageableObjectData(host::Ref<Zorvan::DamageableObject> part)
    : DamageableObject(std::move(part)) {}

void DamageableObjectData::TrySetMaxDamage(float damage) {
    if (damage > Damage) Damage = damage;
}

void DamageableObjectData::ApplyDamage() {
    if (Damage > 0) {
        if (Zorvan::DamageableObject* part = DamageableObject.Get()) part->SetDamage(Damage);
    }
    Damage = 0;
}

}  // namespace Zorvan
