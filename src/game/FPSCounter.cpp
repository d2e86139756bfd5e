/*
 * Counts frames until UpdateTime has passed, then shows the average and starts a new window.
 */
#include "game/FPSCounter.h"

#include <cmath>

#include "host/core/Node.h"
#include "host/core/Time.h"

void FPSCounter::LateUpdate() {
    if (Timer < UpdateTime) {
        Timer += GetTime().UnscaledDeltaTime();  // real frames: slow motion is no higher frame rate
        ++FpsCount;
        return;
    }
    // Divides by the time really gathered, which can overshoot UpdateTime: 18 frames in 0.3 s read
    // 60.
    if (Text) Text->Text = std::to_string(static_cast<int>(std::lround(FpsCount / Timer)));
    FpsCount = 0;
    Timer = 0;
}

void FPSCounter::Start() {
    Text = GetNode().GetComponent<host::UiText>();
}
