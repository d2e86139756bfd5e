#pragma once

namespace host {

// What the game runs on, for the settings that differ by platform (advert identifiers).
enum class RuntimePlatform { Desktop, Android, IPhone };

// Application-wide settings game logic may change (host.Statics<Application>()).
class Application {
public:
    // Frames per second the platform loop aims at; -1 (or 0) draws as fast as the display allows.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }

    // The game asks to end (a quit button); the platform loop stops after the frame.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    RuntimePlatform Platform() const { return platform_; }
    void SetPlatform(RuntimePlatform platform) { platform_ = platform; }

private:
    int targetFrameRate_ = -1;
    RuntimePlatform platform_ = RuntimePlatform::Desktop;
    bool quitRequested_ = false;
};

}  // namespace host
