#pragma once

#include <algorithm>

#include "host/math/Rect.h"

namespace host {

// Values of Screen::SleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;     // keep the display on while the game runs
    static constexpr int SystemSetting = -2;  // whatever the device is set to
};

// The drawing surface as game logic sees it (host.Statics<Screen>()): size in pixels, density,
// the safe area and whether the display may dim. The renderer keeps the size current; headless
// runs keep the size they were given.
class Screen {
public:
    // Densities outside this range are not believed (a display that reports its size wrongly, a
    // virtual one that reports none); the screen keeps the density it had.
    static constexpr float MinDpi = 50;
    static constexpr float MaxDpi = 1200;
    static constexpr float DesktopDpi = 96;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Pixels per inch of the drawn surface.
    float Dpi() const { return dpi_; }
    // Millimetres one pixel spans on the glass.
    float PixelMillimetres() const { return 25.4f / dpi_; }
    // The part of the screen that no notch, rounded corner or system bar covers, in pixels from
    // the bottom-left corner. The whole screen unless the platform says otherwise.
    Rect SafeArea() const {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        const float left = std::min(safeLeft_, w), right = std::min(safeRight_, w - left);
        const float bottom = std::min(safeBottom_, h), top = std::min(safeTop_, h - bottom);
        return {left, bottom, w - left - right, h - bottom - top};
    }
    // Seconds of inactivity before the display may sleep, or a SleepTimeout value.
    int GetSleepTimeout() const { return sleepTimeout_; }
    void SetSleepTimeout(int value) { sleepTimeout_ = value; }

    // Backends: the size of what is drawn, its density, and the insets of the safe area (pixels
    // from each edge; they stay when the size changes, as a notch does).
    void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }
    void SetDpi(float dpi) {
        if (dpi >= MinDpi && dpi <= MaxDpi) dpi_ = dpi;
    }
    void SetSafeInsets(float left, float bottom, float right, float top) {
        safeLeft_ = Inset(left);
        safeBottom_ = Inset(bottom);
        safeRight_ = Inset(right);
        safeTop_ = Inset(top);
    }

private:
    static float Inset(float pixels) { return pixels > 0 ? pixels : 0.0f; }  // NaN reads as none

    int width_ = 1280;
    int height_ = 720;
    float dpi_ = DesktopDpi;
    float safeLeft_ = 0, safeBottom_ = 0, safeRight_ = 0, safeTop_ = 0;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
};

}  // namespace host
