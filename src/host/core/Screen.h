#pragma once

namespace host {

// Values of Screen::SleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;     // keep the display on while the game runs
    static constexpr int SystemSetting = -2;  // whatever the device is set to
};

// The drawing surface as game logic sees it (host.Statics<Screen>()): size in pixels, density and
// whether the display may dim. The renderer keeps the size current; headless runs keep the size
// they were given.
class Screen {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    float Dpi() const { return dpi_; }
    // Seconds of inactivity before the display may sleep, or a SleepTimeout value.
    int GetSleepTimeout() const { return sleepTimeout_; }
    void SetSleepTimeout(int value) { sleepTimeout_ = value; }

    // Backends: the size of what is drawn, and the display's density.
    void SetSize(int width, int height) {
        width_ = width > 0 ? width : 1;
        height_ = height > 0 ? height : 1;
    }
    void SetDpi(float dpi) {
        if (dpi > 0) dpi_ = dpi;
    }

private:
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 96;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
};

}  // namespace host
