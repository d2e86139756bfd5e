#pragma once

#include <optional>
#include <string>

#include "app/Game.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"

namespace Zorvan {
class CarController;
class TrailerController;
}  // namespace Zorvan

namespace app {

class ScriptedDriver;

// Switches off the scene's own game flow, touch panel and parked vehicles before anything starts,
// leaving an empty track for cars placed by hand.
void ClearTrack(host::Host& h);

// Places the trailer template `key` straight behind the car, coupling point on coupling point,
// and couples it; none (with a line naming `command`) when it is not a trailer or either lacks a
// coupling point.
Zorvan::TrailerController* CoupleTrailer(host::Host& h, Zorvan::CarController& car, const std::string& key,
                                         const char* command);

// A headless game with one scene loaded and a car template placed in it, driven by a
// ScriptedDriver; advanced one physics step at a time.
class CarSession {
public:
    struct Pose {
        host::Vector3 position;
        host::Quaternion rotation;
    };
    // Places the car at `pose`, else at the scene's start: a node tagged "Respawn" or a root named
    // "Start", else the origin; with a `trailer` template, that trailer stands coupled behind it.
    // Problems are printed with `command` and leave Ok() false.
    CarSession(const GameOptions& options, const std::string& scene, const std::string& car,
               const char* command, std::optional<Pose> pose = std::nullopt, const std::string& trailer = {});

    bool Ok() const { return car_ != nullptr; }
    host::Host& Host() { return game_.Host(); }
    std::size_t FileErrors() const { return game_.FileErrors(); }
    Zorvan::CarController& Car() const { return *car_; }
    Zorvan::TrailerController* Trailer() const { return trailer_; }
    ScriptedDriver& Driver() const { return *driver_; }
    float StepTime();
    void Step();  // exactly one physics step

private:
    Game game_;
    Zorvan::CarController* car_ = nullptr;
    Zorvan::TrailerController* trailer_ = nullptr;
    ScriptedDriver* driver_ = nullptr;
};

}  // namespace app
