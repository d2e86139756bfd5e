/*
 * Keeps an inside and a down flag for each pointer and derives the button's state and tint from
 * them. The Pointer methods update the flags first and then raise their event, so handlers already
 * see the new state. Update fades the tint towards the colour of the current state, and disabling
 * the button drops the pointers and resets the tint.
 */
#include "host/ui/UiButton.h"

#include <algorithm>

#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"

namespace host {

bool UiButton::IsPressed() const {
    if (!IsInteractable()) return false;
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [](const PointerState& p) { return p.down && p.inside; });
}

bool UiButton::IsPointerInside() const {
    return std::any_of(pointers_.begin(), pointers_.end(), [](const PointerState& p) { return p.inside; });
}

bool UiButton::IsPointerDown() const {
    if (!IsInteractable()) return false;
    return std::any_of(pointers_.begin(), pointers_.end(), [](const PointerState& p) { return p.down; });
}

UiButton::PointerState& UiButton::StateOf(int id) {
    for (PointerState& p : pointers_)
        if (p.id == id) return p;
    // The reference lasts only until the vector next changes, so callers set their flag through it
    // at once.
    return pointers_.emplace_back(PointerState{id, false, false});
}

void UiButton::PointerEnter(const UiPointerEventData& data) {
    StateOf(data.pointerId).inside = true;
    OnPointerEnter.SafeInvoke(data);
}

void UiButton::PointerExit(const UiPointerEventData& data) {
    StateOf(data.pointerId).inside = false;
    // An entry stays while either flag is set: a pointer that slides off while down keeps its
    // press and can slide back on.
    std::erase_if(pointers_, [](const PointerState& p) { return !p.inside && !p.down; });
    OnPointerExit.SafeInvoke(data);
}

void UiButton::PointerDown(const UiPointerEventData& data) {
    StateOf(data.pointerId).down = true;
    OnPointerDown.SafeInvoke(data);
}

void UiButton::PointerUp(const UiPointerEventData& data) {
    StateOf(data.pointerId).down = false;
    std::erase_if(pointers_, [](const PointerState& p) { return !p.inside && !p.down; });
    OnPointerUp.SafeInvoke(data);
}

void UiButton::PointerClick(const UiPointerEventData&) {
    if (IsInteractable()) OnClick.SafeInvoke();
}

void UiButton::Forget() {
    pointers_.clear();
    ++epoch_;
}

UiGraphic* UiButton::Target() const {
    if (UiGraphic* g = TargetGraphic.Get()) return g;
    return GetNode().GetComponent<UiGraphic>();
}

Color UiButton::StateColor() const {
    if (!Interactable) return DisabledColor;
    // A pressing pointer is also inside, so this test has to precede the highlight.
    if (IsPressed()) return PressedColor;
    if (IsPointerInside()) return HighlightedColor;
    return NormalColor;
}

void UiButton::Start() {
    tint_ = StateColor();
    if (UiGraphic* g = Target()) g->SetTint(tint_);
    tintApplied_ = true;
}

void UiButton::Update() {
    const Color target = StateColor();
    // Without a fade, or before a first tint was applied, the colour jumps straight to its target.
    if (FadeDuration <= 0 || !tintApplied_) {
        tint_ = target;
    } else {
        // The step is per channel, and a change of 1 takes FadeDuration. With 0.02 s frames and a
        // duration of 0.1 the step is 0.2, so going from 1 to 0.784 takes two updates.
        const float step = GetTime().UnscaledDeltaTime() / FadeDuration;
        for (int i = 0; i < 4; ++i)
            tint_[i] = Mathf::MoveTowards(tint_[i], target[i], step);
    }
    tintApplied_ = true;
    if (UiGraphic* g = Target()) g->SetTint(tint_);
}

void UiButton::OnDisable() {
    Forget();
    // With the pointers forgotten, neither the pressed nor the highlighted colour can apply.
    tint_ = Interactable ? NormalColor : DisabledColor;
    if (UiGraphic* g = Target()) g->SetTint(tint_);
}

}  // namespace host
