/*
 * Switches the host's time scale between 0.3 and 1, with both public calls going through Set so
 * that the scale and the two buttons change together.
 */
#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

// The slow-motion toggle. The time scale is the host's, so it outlives the scene.
class SpeedSc : public host::Component {
public:
    host::Ref<host::Node> slowBtn;
    host::Ref<host::Node> fastBtn;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(), host::FieldList(ZORVAN_FIELD(SpeedSc, slowBtn),
                                                                         ZORVAN_FIELD(SpeedSc, fastBtn)));
    }

    explicit SpeedSc(host::Node& node) : Component(node) {}

    void SpeedDown() { Set(0.3f, true); }
    void SpeedUP() { Set(1.0f, false); }

    // A scene left at 0.3 would hand its slow motion to the next one, so each start goes back to
    // full speed.
    void Start() override { SpeedUP(); }

private:
    void Set(float scale, bool slow) {
        GetHost().GetTime().SetTimeScale(scale);
        // Only the button leading to the other speed is shown; an unset ref is skipped and the
        // scale still applies.
        if (fastBtn) fastBtn->SetActive(slow);
        if (slowBtn) slowBtn->SetActive(!slow);
    }
};
