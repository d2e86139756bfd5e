// The sound components of N shipped sedans on the proving ground, headless with the recording
// backend (the default of `zorvan run`): what CarSFX costs per car per frame (wheel voices per
// surface, scrapes, thumps, engine layers, turbo and boost), and whether a steady frame allocates.
// The cars drive round in a circle at full throttle, so engine, gearbox, turbo and tyres all move.
#include <benchmark/benchmark.h>

#include "BenchScene.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/Game.h"
#include "feedback/CarSFX.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Every allocation of the process is counted. GCC cannot see that these replace the library's
// pair, and takes the free() below for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

void BM_CarSoundPerCar(benchmark::State& state) {
    app::Game game(bench::Options());
    host::Host& h = game.Host();
    if (!bench::EmptyScene(game, "proving_ground")) {
        state.SkipWithError("the proving ground did not load");
        return;
    }
    game.UseNullRenderer();
    const auto cars = static_cast<int>(state.range(0));
    std::vector<Zorvan::CarController*> fleet;
    const host::TemplateRef<Zorvan::CarController> sedan("sedan");
    for (int i = 0; i < cars; ++i) {
        const host::Vector3 at{static_cast<float>(i % 10) * 30 - 150, 0.3f,
                               300 + static_cast<float>(i / 10) * 30};
        Zorvan::CarController* car = host::Instantiate(h, sedan, at, host::Quaternion::Identity());
        if (!car) {
            state.SkipWithError("no sedan");
            return;
        }
        auto* circle = car->GetNode().AddComponent<bench::FixedDriver>();
        circle->acceleration = 1;
        circle->horizontal = 0.5f;
        car->SetCarControl(circle);
        fleet.push_back(car);
    }
    h.Frame(0.02f);
    // From now on the host no longer calls them: each frame the benchmark does, and times that alone.
    std::vector<Zorvan::CarSFX*> sounds;
    for (Zorvan::CarController* car : fleet)
        if (auto* sfx = car->GetNode().GetComponentInChildren<Zorvan::CarSFX>()) {
            sfx->SetEnabled(false);
            sounds.push_back(sfx);
        }
    auto frame = [&] {
        h.Frame(0.02f);
        const auto start = std::chrono::steady_clock::now();
        const long before = allocations.load(std::memory_order_relaxed);
        for (Zorvan::CarSFX* sfx : sounds)
            sfx->Update();
        const long allocated = allocations.load(std::memory_order_relaxed) - before;
        return std::pair(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                         allocated);
    };
    for (int i = 0; i < 200; ++i)  // up to speed
        frame();
    long allocated = 0;
    double speed = 0, total = 0;
    for (auto _ : state) {
        const auto [seconds, count] = frame();
        allocated += count;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    for (Zorvan::CarController* car : fleet)
        speed += car->CurrentSpeed / static_cast<double>(cars);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["us_per_car"] = frames > 0 ? total * 1e6 / frames / cars : 0;
    // Only a car meeting a surface for the first time makes its voice; nothing else allocates.
    state.counters["allocs"] = static_cast<double>(allocated);
    double voices = 0;
    for (const Zorvan::CarSFX* sfx : sounds)
        voices += static_cast<double>(sfx->WheelSounds.size() + sfx->FrictionSounds.size());
    state.counters["voices"] = voices;
    state.counters["mean_speed"] = speed;
}
BENCHMARK(BM_CarSoundPerCar)->Arg(1)->Arg(10)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
