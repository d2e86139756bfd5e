#pragma once

#include <limits>
#include <optional>
#include <tuple>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/mesh/MeshFilter.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// A part that carries health: wheels, glass, lamps, the dashboard and the engine. Damage lowers
// health and raises OnChangeHealthAction; the first time health reaches zero the part raises
// OnDeathAction and runs DoDeath, exactly once.
class DamageableObject : public host::Component {
public:
    float Health = 100;                                        // current health; dead at 0 or below
    float MaxDamage = std::numeric_limits<float>::infinity();  // most one SetDamage call can deal

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(DamageableObject, Health),
                                              ZORVAN_FIELD(DamageableObject, MaxDamage)));
    }

    host::Event<float> OnChangeHealthAction;  // the signed health change, negative for damage
    host::Event<> OnDeathAction;

    explicit DamageableObject(host::Node& node) : host::Component(node) {}

    bool IsDead() const { return Health <= 0; }
    bool IsInited() const { return isInited_; }
    float InitHealth() const { return initHealth_; }        // the 100 % reference
    float HealthPercent() const { return healthPercent_; }  // Health / InitHealth, 0..1

    // The mesh component on this part's own node; looked up again while none has been found.
    host::MeshFilter* MeshFilter() const;
    // Mean of the shared mesh's vertices in mesh coordinates, computed once; zero (and not kept)
    // while the node has no mesh.
    host::Vector3 LocalCenterPoint() const;

    void Awake() override;
    virtual void InitDamageObject();
    virtual void SetDamage(float damage);
    virtual void DoDeath() {}

    float GetClampedDamage(float damage) const;
    // Takes all remaining health; listeners of the change still read the old Health.
    void Kill();
    // Raises the death without touching health.
    void Death();

private:
    bool isInited_ = false;
    float initHealth_ = 0;
    float healthPercent_ = 0;
    mutable host::Ref<host::MeshFilter> meshFilter_;
    mutable std::optional<host::Vector3> localCenterPoint_;
};

}  // namespace Zorvan
