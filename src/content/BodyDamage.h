#pragma once

#include <string>
#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/Reflect.h"

namespace content {

// Makes the built body beside it breakable: each pane becomes glass that shatters, each panel a
// part that loosens onto its hinge and tears off. Runs at start, so it must come before the damage
// controller on the node (which gathers the parts when it starts); a copy that already has the
// parts keeps its own.
class BodyDamage final : public host::Component {
public:
    float GlassHealth = 4;
    float PanelLooseForce = 10;  // damage that loosens a bonnet, boot lid or door
    float BumperLooseForce = 7;
    float PanelBreakForce = 9000;  // N on the hinge
    std::string BrokenGlassMaterial = "materials/car_glass_broken";
    std::string GlassClip = "clip:glass_break";

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(BodyDamage, GlassHealth).Positive(),
                                              ZORVAN_FIELD(BodyDamage, PanelLooseForce).Finite(),
                                              ZORVAN_FIELD(BodyDamage, BumperLooseForce).Finite(),
                                              ZORVAN_FIELD(BodyDamage, PanelBreakForce).Positive(),
                                              ZORVAN_FIELD(BodyDamage, BrokenGlassMaterial),
                                              ZORVAN_FIELD(BodyDamage, GlassClip)));
    }

    explicit BodyDamage(host::Node& node) : Component(node) {}

    void Start() override { Dress(); }
    // Adds the glass and detachable parts the body lacks; safe to call again.
    void Dress();
};

}  // namespace content
