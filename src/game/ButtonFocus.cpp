/*
 * Keeps one button of a column highlighted by swapping its NormalColor, with the original colours
 * saved in normal_ at matching indices. SetButtons must restore the old column before it saves the
 * new one, or a highlight would be recorded as an original colour.
 */
#include "game/ButtonFocus.h"

#include <utility>

void ButtonFocus::SetButtons(std::vector<host::Ref<host::UiButton>> buttons) {
    // Put back the colour the focus took before forgetting the old column.
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (host::UiButton* b = buttons_[i].Get()) b->NormalColor = normal_[i];
    buttons_ = std::move(buttons);
    normal_.clear();
    for (const host::Ref<host::UiButton>& b : buttons_)
        normal_.push_back(b ? b->NormalColor : host::Color{1, 1, 1, 1});
    index_ = 0;
    // A step of 0 tests the current button first and moves forward only if it can't be used.
    Move(0);
}

void ButtonFocus::Move(int step) {
    const int n = static_cast<int>(buttons_.size());
    if (n == 0) return;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n before the second % keeps the index in range going up: with n = 3, index 0 and
        // step -1, -1 becomes 2.
        if (step != 0 || tries > 0) index_ = ((index_ + (step < 0 ? -1 : 1)) % n + n) % n;
        const host::UiButton* b = buttons_[static_cast<std::size_t>(index_)].Get();
        if (b && b->IsInteractable()) break;
    }
    Apply();
}

void ButtonFocus::FocusOn(const host::UiButton* button) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].Get() == button) index_ = static_cast<int>(i);
    Apply();
}

// Can be none even in a filled column, as when Move found no usable button.
host::UiButton* ButtonFocus::Focused() const {
    if (buttons_.empty()) return nullptr;
    host::UiButton* b = buttons_[static_cast<std::size_t>(index_)].Get();
    return b && b->IsInteractable() ? b : nullptr;
}

bool ButtonFocus::Press() const {
    host::UiButton* b = Focused();
    if (!b) return false;
    b->OnClick.SafeInvoke();
    return true;
}

void ButtonFocus::Apply() {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (host::UiButton* b = buttons_[i].Get())
            b->NormalColor = static_cast<int>(i) == index_ ? FocusColor : normal_[i];
}
