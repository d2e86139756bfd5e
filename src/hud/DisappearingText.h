#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"

enum class DisappearAction { EnterVolume = 0, LeaveVolume = 1 };
ZORVAN_ENUM(DisappearAction, EnterVolume, LeaveVolume)

// A hint in a trigger volume: the first crossing of the chosen kind fades the label out over
// DisappearTime seconds, then removes the hint's node, volume and all. Anything crossing counts.
class DisappearingText : public host::Component {
public:
    host::Ref<host::UiText> Text;
    float DisappearTime = 3;  // s
    DisappearAction Action = DisappearAction::EnterVolume;
    host::RoutineHandle DisappearRoutine;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(DisappearingText, Text),
                                              ZORVAN_FIELD(DisappearingText, DisappearTime).Positive(),
                                              ZORVAN_FIELD(DisappearingText, Action)));
    }

    explicit DisappearingText(host::Node& node) : Component(node) {}

    void OnTriggerEnter(host::Collider&) override;
    void OnTriggerExit(host::Collider&) override;

private:
    host::Routine Disappear();
};
