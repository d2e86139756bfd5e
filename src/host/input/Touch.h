#pragma once

#include "host/math/Vector2.h"

namespace host {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger on the screen, as the input service saw it at the start of this frame. Positions are
// pixels from the bottom-left corner of the screen.
struct Touch {
    int fingerId = 0;  // small and stable while the finger is down; reused once it has lifted
    Vector2 position;
    Vector2 deltaPosition;  // since the previous frame; zero when the finger touched down
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace host
