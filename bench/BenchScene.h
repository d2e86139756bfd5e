#pragma once

// What the whole-game benchmarks share: the game over the source tree's assets, a shipped scene
// with its own vehicles switched off to make room for the benchmark's, and a driver of fixed pedals.

#include <string_view>

#include <time.h>

#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "vehicle/VehicleController.h"

namespace bench {

// This thread's CPU seconds: what one core spends, whatever else the machine runs.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Microseconds per car per step as a plain number, so the report shows it without a unit.
inline void ReportCarSteps(benchmark::State& state, double seconds, int cars) {
    const double steps = static_cast<double>(state.iterations());
    if (steps > 0 && seconds > 0) state.counters["us_per_car_step"] = seconds * 1e6 / (steps * cars);
}

inline app::GameOptions Options() {
    app::GameOptions o;
    o.assets = ZORVAN_SOURCE_ASSETS;
    return o;
}

// Loads `scene` and parks its vehicles out of the way; false when it did not load.
inline bool EmptyScene(app::Game& game, std::string_view scene) {
    host::Host& h = game.Host();
    if (!h.LoadSceneNow(scene)) return false;
    for (auto* v : h.FindComponents<Zorvan::VehicleController>())
        v->GetNode().SetActive(false);
    return true;
}

// Pedals and wheel held where the benchmark puts them.
class FixedDriver final : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;
    float acceleration = 0;
    float brakeReverse = 0;
    float horizontal = 0;
    bool handBrake = false;

    float Acceleration() const override { return acceleration; }
    float BrakeReverse() const override { return brakeReverse; }
    float Horizontal() const override { return horizontal; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return handBrake; }
    bool Boost() const override { return false; }
};

}  // namespace bench
