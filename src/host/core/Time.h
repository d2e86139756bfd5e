#pragma once

#include <cstdint>

namespace host {

// The clocks game logic reads. Game time advances by the frame time scaled by TimeScale; real
// time is the unscaled sum of frame times the platform handed in (a headless run hands in a fixed
// frame time, so nothing here reads the wall clock).
class Time {
public:
    // Game time: inside FixedUpdate these read the fixed step's values.
    float Now() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    double NowPrecise() const { return inFixedStep_ ? fixedTime_ : time_; }
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    float FixedTime() const { return static_cast<float>(fixedTime_); }
    float TimeScale() const { return timeScale_; }
    float TimeSinceLevelLoad() const { return static_cast<float>(time_ - levelLoadTime_); }
    float UnscaledTime() const { return static_cast<float>(realTime_); }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float RealtimeSinceStartup() const { return static_cast<float>(realTime_); }
    double RealtimePrecise() const { return realTime_; }
    std::int64_t FrameCount() const { return frameCount_; }
    std::int64_t FixedStepCount() const { return fixedSteps_; }
    bool InFixedTimeStep() const { return inFixedStep_; }
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    // How far the current frame lies between the last two physics steps, 0..1 (for drawing bodies).
    float FixedInterpolation() const {
        return fixedDeltaTime_ > 0 ? static_cast<float>(accumulator_ / fixedDeltaTime_) : 0.0f;
    }

    // The time scale is global to the host and survives scene loads. Negative values become 0.
    void SetTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0.0f; }
    void SetFixedDeltaTime(float dt) {
        if (dt > 0) fixedDeltaTime_ = dt;
    }
    void SetMaximumDeltaTime(float dt) {
        if (dt > 0) maximumDeltaTime_ = dt;
    }

private:
    friend class Host;
    double time_ = 0;
    double fixedTime_ = 0;
    double realTime_ = 0;
    double levelLoadTime_ = 0;
    double accumulator_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    std::int64_t frameCount_ = 0;
    std::int64_t fixedSteps_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace host
