#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/scene/JsonText.h"
#include "host/math/Vector3.h"

namespace host {
class Host;
struct Collision;
}  // namespace host

namespace Zorvan {
class CarController;
}

namespace app {

// What the AI scoring commands (drift, pursuit) share: the step count, a progress line on a
// terminal, what counts as hitting the world, and the results file.

// One line on stderr, rewritten in place, while stderr is a terminal; nothing otherwise.
class ProgressLine {
public:
    ProgressLine(const char* command, double seconds);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    void Show(double now);  // redrawn at most every half second of game time
    void Clear();           // before the results are printed

private:
    const char* command_;
    double seconds_;
    double shown_ = -1;
    bool terminal_;
};

// A contact with fixed geometry that is not the ground the car drives on: a wall, a barrier,
// a building, a planter.
bool HitsWorld(const host::Collision& collision);

// Places a car template at `position` heading `yaw` degrees; none (said on stderr) if it cannot.
Zorvan::CarController* PlaceCar(host::Host& h, const std::string& templateKey, const host::Vector3& position,
                                float yaw, const char* command);

// Writes `results` to `path` whole or not at all; false (said on stderr) on failure.
bool WriteResults(const std::filesystem::path& path, const engine::JsonText& results, const char* command);

// A number rounded to `decimals` places, so results files read as the printed figures do.
engine::JsonText Rounded(double value, int decimals);

}  // namespace app
