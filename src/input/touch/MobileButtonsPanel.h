#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiRect.h"

namespace Zorvan {

// A drawer of extra touch buttons that slides up and down between two anchored heights.
class MobileButtonsPanel : public host::Component {
public:
    float CloseY = 0;                       // UI units, anchored y of the closed drawer
    float OpenY = 0;                        // UI units, anchored y of the open drawer
    float OpenCloseSpeed = 1000;            // UI units per second
    host::Ref<host::UiButton> OpenButton;   // shown while closed
    host::Ref<host::UiButton> CloseButton;  // shown while open

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(MobileButtonsPanel, CloseY), ZORVAN_FIELD(MobileButtonsPanel, OpenY),
                            ZORVAN_FIELD(MobileButtonsPanel, OpenCloseSpeed),
                            ZORVAN_FIELD(MobileButtonsPanel, OpenButton),
                            ZORVAN_FIELD(MobileButtonsPanel, CloseButton)));
    }

    // ---- Run-time state ----
    host::Ref<host::UiRect> RectTR;  // the drawer's own rectangle, found when it starts
    float TargetY = 0;               // UI units the drawer slides to; CloseY from the start on

    explicit MobileButtonsPanel(host::Node& node) : host::Component(node) {}

    void Open();
    void Close();

    void Start() override;
    void Update() override;

private:
    host::Subscription onOpen_;
    host::Subscription onClose_;
};

}  // namespace Zorvan
