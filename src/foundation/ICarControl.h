#pragma once

namespace Zorvan {

// What a car reads from whoever drives it: the player's input or an AI driver. A car without a
// control source treats every value as zero/false.
class ICarControl {
public:
    virtual ~ICarControl() = default;

    virtual float Acceleration() const = 0;  // throttle, 0..1
    virtual float BrakeReverse() const = 0;  // brake pedal, 0..1 (reverse with an automatic gearbox)
    virtual float Horizontal() const = 0;    // steering, -1 (full left) .. +1 (full right)
    virtual float Pitch() const = 0;         // lean, -1..+1 (motorbikes)
    virtual bool HandBrake() const = 0;
    virtual bool Boost() const = 0;

protected:
    ICarControl() = default;
    ICarControl(const ICarControl&) = default;
    ICarControl& operator=(const ICarControl&) = default;
};

}  // namespace Zorvan
