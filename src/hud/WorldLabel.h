#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiRect.h"

// Keeps a UI rectangle over a point in the world (its Target's position, Offset metres above)
// as the main camera (else the first to draw) sees it, and hides it behind the camera or beyond MaxDistance:
// text placed in the world, such as a hint on the track.
class WorldLabel : public host::Component {
public:
    host::Ref<host::Node> Target;  // none: the label's own node
    float Offset = 0;              // m above the target
    float MaxDistance = 120;       // m

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(WorldLabel, Target), ZORVAN_FIELD(WorldLabel, Offset),
                            ZORVAN_FIELD(WorldLabel, MaxDistance).Positive()));
    }

    explicit WorldLabel(host::Node& node) : Component(node) {}

    void LateUpdate() override;
};
