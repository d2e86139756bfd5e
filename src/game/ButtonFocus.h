#pragma once

#include <vector>

#include "host/core/Ref.h"
#include "host/math/Color.h"
#include "host/ui/UiButton.h"

// The button that keys and pad buttons act on in a column of buttons: it wears FocusColor in
// place of its normal colour, Move steps over hidden and disabled ones (wrapping round), Press
// clicks it as a pointer would.
class ButtonFocus {
public:
    host::Color FocusColor{1.35f, 1.2f, 0.55f, 1};

    void SetButtons(std::vector<host::Ref<host::UiButton>> buttons);
    void Move(int step);
    void FocusOn(const host::UiButton* button);
    bool Press() const;
    host::UiButton* Focused() const;
    int Index() const { return index_; }

private:
    void Apply();

    std::vector<host::Ref<host::UiButton>> buttons_;
    std::vector<host::Color> normal_;
    int index_ = 0;
};
