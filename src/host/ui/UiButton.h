#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Color.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiGraphic.h"
#include "host/ui/UiPointer.h"

namespace host {

// A control that pointers press and click. Every pointer (the mouse, each finger) is tracked on
// its own:
// - pointer inside: some pointer is over the button (a finger counts only while it is down, and
//   follows the finger as it slides on and off);
// - pressed: a pointer that went down on this button is still down and over it (sliding off
//   releases the pressed state, sliding back on restores it without a new press);
// - click: a pointer goes down and comes up on this button.
// A button that is not interactable (or not active and enabled) is never pressed and never clicks;
// it still follows pointers in and out.
//
// The target graphic (the node's own first graphic when none is set) is tinted with the colour
// of the current state.
class UiButton : public Component {
public:
    bool Interactable = true;
    Ref<UiGraphic> TargetGraphic;  // empty: the first graphic on this node
    Color NormalColor{1, 1, 1, 1};
    Color HighlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color PressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color DisabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float FadeDuration = 0.1f;  // unscaled seconds from one state colour to the next

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(UiButton, Interactable), ZORVAN_FIELD(UiButton, TargetGraphic),
                      ZORVAN_FIELD(UiButton, NormalColor), ZORVAN_FIELD(UiButton, HighlightedColor),
                      ZORVAN_FIELD(UiButton, PressedColor), ZORVAN_FIELD(UiButton, DisabledColor),
                      ZORVAN_FIELD(UiButton, FadeDuration)));
    }

    using Component::Component;

    Event<> OnClick;
    Event<const UiPointerEventData&> OnPointerEnter;
    Event<const UiPointerEventData&> OnPointerExit;
    Event<const UiPointerEventData&> OnPointerDown;
    Event<const UiPointerEventData&> OnPointerUp;

    bool IsInteractable() const { return Interactable && IsActiveAndEnabled(); }
    bool IsPressed() const;
    bool IsPointerInside() const;
    // A pointer that went down on this button is still down, wherever it is now.
    bool IsPointerDown() const;

    // ---- From the event system (override to extend; call the base first) ----
    virtual void PointerEnter(const UiPointerEventData& data);
    virtual void PointerExit(const UiPointerEventData& data);
    virtual void PointerDown(const UiPointerEventData& data);
    virtual void PointerUp(const UiPointerEventData& data);
    // Raises OnClick when interactable.
    virtual void PointerClick(const UiPointerEventData& data);
    // Changes whenever the button forgets its pointers (it was disabled), so the event system can
    // tell that what it remembers about this button is stale.
    std::uint32_t PointerEpoch() const { return epoch_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    struct PointerState {
        int id;
        bool inside;
        bool down;
    };
    PointerState& StateOf(int id);
    void Forget();
    UiGraphic* Target() const;
    Color StateColor() const;

    std::vector<PointerState> pointers_;
    std::uint32_t epoch_ = 0;
    Color tint_{1, 1, 1, 1};
    bool tintApplied_ = false;
};

}  // namespace host
