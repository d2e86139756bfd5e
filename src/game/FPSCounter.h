#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"

// Shows the frame rate averaged over windows of UpdateTime seconds of real time.
class FPSCounter : public host::Component {
public:
    float UpdateTime = 0.3f;  // s
    host::Ref<host::UiText> Text;
    int FpsCount = 0;
    float Timer = 0;  // s

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(FPSCounter, UpdateTime).Positive()));
    }

    explicit FPSCounter(host::Node& node) : Component(node) {}

    void Start() override;
    void LateUpdate() override;
};
