#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"

// A button that steps through the host's graphics quality levels and remembers the choice
// (prefs "Quality").
class QualitySwitch : public host::Component {
public:
    host::Ref<host::UiText> CurrentFpsText;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(QualitySwitch, CurrentFpsText)));
    }

    explicit QualitySwitch(host::Node& node) : Component(node) {}

    int QualityIndex() const;
    void SetQualityIndex(int index);

    void OnClick();
    void Start() override;

private:
    void Apply();
    host::Subscription click_;
};
