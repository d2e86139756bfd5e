/*
 * Keeps a part's health, the percentage derived from it and the events that report both damage and
 * death. Initialisation records the starting health as the reference, and SetDamage and Kill then
 * lower it, notify listeners and finish with DoDeath as the hook for derived parts.
 */
#include "foundation/DamageableObject.h"

#include "foundation/ActionExtentions.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/mesh/Mesh.h"

namespace Zorvan {

host::MeshFilter* DamageableObject::MeshFilter() const {
    if (!meshFilter_) meshFilter_ = GetNode().GetComponent<host::MeshFilter>();
    return meshFilter_.Get();
}

host::Vector3 DamageableObject::LocalCenterPoint() const {
    if (localCenterPoint_) return *localCenterPoint_;
    const host::MeshFilter* filter = MeshFilter();
    if (!filter || !filter->SharedMesh()) return {};
    const auto& vertices = filter->SharedMesh()->vertices;
    host::Vector3 sum;
    for (const host::Vector3& v : vertices)
        sum += v;
    localCenterPoint_ = vertices.empty() ? host::Vector3{} : sum / static_cast<float>(vertices.size());
    return *localCenterPoint_;
}

void DamageableObject::Awake() {
    InitDamageObject();
}

void DamageableObject::InitDamageObject() {
    // A second call must not take already reduced health as the new 100 %.
    if (isInited_) return;
    isInited_ = true;
    initHealth_ = Health;
    healthPercent_ = 1;
}

float DamageableObject::GetClampedDamage(float damage) const {
    if (!(damage > 0)) return 0;  // NaN deals nothing too
    return damage > MaxDamage ? MaxDamage : damage;
}

void DamageableObject::SetDamage(float damage) {
    const float d = GetClampedDamage(damage);
    // A dead part ignores further hits, so they cannot raise its death again.
    if (Health <= 0) return;
    Health -= d;
    // Without a reference health (never initialised, or authored at 0) the percent is all or nothing.
    healthPercent_ =
        initHealth_ > 0 ? host::Mathf::Clamp01(Health / initHealth_) : (Health > 0 ? 1.0f : 0.0f);
    // Reports the clamped damage, not the health that was left: a hit of 30 on 10 health sends
    // -30, leaving Health at -20 and the percent at 0.
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -d);
    if (Health <= 0) {
        ActionExtentions::SafeInvoke(OnDeathAction);
        DoDeath();
    }
}

void DamageableObject::Kill() {
    if (Health <= 0) return;
    ActionExtentions::SafeInvoke(OnChangeHealthAction, -Health);
    healthPercent_ = 0;
    Health = 0;
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

void DamageableObject::Death() {
    ActionExtentions::SafeInvoke(OnDeathAction);
    DoDeath();
}

}  // namespace Zorvan
