#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Vector3.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Reflect.h"

namespace content {

enum class PanelKind { Bonnet, BootLid, Door, Bumper };
ZORVAN_ENUM(PanelKind, Bonnet, BootLid, Door, Bumper)

// A movable, detachable piece of a built body. The hinge is in the coordinates of the body's root
// node: a bonnet or boot lid swings about an x axis at its rear or front edge, a door about a
// vertical axis at its front edge; a bumper has no hinge and tears off whole.
class BodyPanel final : public host::Component {
public:
    PanelKind Kind = PanelKind::Door;
    bool Hinged = true;
    host::Vector3 HingePoint{0, 0, 0};  // m, body coordinates
    host::Vector3 HingeAxis{0, 1, 0};   // unit, body coordinates

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            host::FieldList(ZORVAN_FIELD(BodyPanel, Kind), ZORVAN_FIELD(BodyPanel, Hinged),
                            ZORVAN_FIELD(BodyPanel, HingePoint), ZORVAN_FIELD(BodyPanel, HingeAxis)));
    }

    explicit BodyPanel(host::Node& node) : Component(node) {}
};

}  // namespace content
