#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"

// A button that toggles the frame-rate cap between 30 and 60; each start resets it to the
// platform's default (30 on touch platforms).
class TargetFrameSwitch : public host::Component {
public:
    host::Ref<host::UiText> CurrentFpsText;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(TargetFrameSwitch, CurrentFpsText)));
    }

    explicit TargetFrameSwitch(host::Node& node) : Component(node) {}

    void OnClick();
    void Start() override;

private:
    void Show(int cap);
    host::Subscription click_;
};
