#pragma once

#include "host/math/Vector2.h"

namespace host {

// One pointer as the UI event system sees it in a frame: the mouse (id MouseId) or a finger (its
// finger id). Screen pixels, (0, 0) at the bottom-left, y up.
struct UiPointer {
    static constexpr int MouseId = -1;

    int id = MouseId;
    Vector2 position;
    bool down = false;      // left button held / finger on the glass
    bool canceled = false;  // the press ends without a click (focus lost, touch canceled)
};

// What a button hears about a pointer.
struct UiPointerEventData {
    int pointerId = UiPointer::MouseId;
    Vector2 position;
    Vector2 pressPosition;  // where the pointer went down (its position while it has not)
};

}  // namespace host
