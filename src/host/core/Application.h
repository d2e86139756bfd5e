#pragma once

namespace host {

// Application-wide settings game logic may change (host.Statics<Application>()).
class Application {
public:
    // Frames per second the platform loop aims at; -1 (or 0) draws as fast as the display allows.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }

private:
    int targetFrameRate_ = -1;
};

}  // namespace host
