#pragma once

#include "host/ui/UiButton.h"

namespace Zorvan {

// A touch-panel driving button: a UI button that also knows whether a pointer is over it, so a
// finger slid onto it from a neighbouring button counts.
class CustomButton : public host::UiButton {
public:
    using host::UiButton::UiButton;

    static constexpr auto Fields() { return host::UiButton::Fields(); }

    // A pointer went down on this button and has not lifted yet, even if it has slid off: a thumb
    // drifting over the glass keeps its pedal (active and interactable only).
    bool Pressed() const;
    // Shadows the toolkit's query on purpose: set by enter, cleared by exit.
    bool IsPointerInside() const { return isPointerInside_; }

    void PointerEnter(const host::UiPointerEventData& data) override;
    void PointerExit(const host::UiPointerEventData& data) override;
    // A hidden button hears no more exits, so it lets go of its pointers here.
    void OnDisable() override;

private:
    bool isPointerInside_ = false;
};

}  // namespace Zorvan
