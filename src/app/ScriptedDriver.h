#pragma once

#include <optional>

#include "app/DriveTrack.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"

namespace app {

// Drives a car from a DriveTrack played on game time, or from inputs set directly (a test
// driver that steers by itself sets them every step).
class ScriptedDriver final : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;

    std::optional<DriveTrack> Track;  // none: Inputs as set
    DriveInputs Inputs;

    float Acceleration() const override { return Now().acceleration; }
    float BrakeReverse() const override { return Now().brakeReverse; }
    float Horizontal() const override { return Now().horizontal; }
    float Pitch() const override { return Now().pitch; }
    bool HandBrake() const override { return Now().handBrake; }
    bool Boost() const override { return Now().boost; }

private:
    DriveInputs Now() const;
};

}  // namespace app
