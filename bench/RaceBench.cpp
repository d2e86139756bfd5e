// AI cars racing on the shipped circuit: one whole game frame (one physics step, every component,
// the null renderer) with N cars, and the AI drivers' own share of it (rays, route queries,
// decisions) measured alone on the same field. Counters: CPU microseconds per car per step, and
// game seconds per CPU second (the real-time factor on one core).
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchScene.h"

#include "ai/RaceAIControl.h"
#include "app/CarSession.h"
#include "app/Game.h"
#include "host/core/Host.h"
#include "race/RaceGrid.h"

namespace {

// Plain numbers, so the report shows them as they are, without a time or rate unit.
void Report(benchmark::State& state, double seconds, int cars, bool realTime) {
    bench::ReportCarSteps(state, seconds, cars);
    const double steps = static_cast<double>(state.iterations());
    if (realTime && steps > 0 && seconds > 0) state.counters["realtime_x"] = steps * 0.02 / seconds;
}

class Field {
public:
    explicit Field(int cars) : game_(bench::Options()) {
        host::Host& h = game_.Host();
        if (!h.LoadSceneNow("circuit")) return;
        game_.UseNullRenderer();
        app::ClearTrack(h);
        h.FindComponents<Zorvan::RaceGrid>()[0]->AICount = cars;
        for (int i = 0; i < 500; ++i)  // 10 s: off the grid and racing
            Frame();
        drivers_ = h.FindComponents<Zorvan::RaceAIControl>();
        ok_ = static_cast<int>(drivers_.size()) == cars;
    }
    bool Ok() const { return ok_; }
    void Frame() { game_.Host().Frame(0.02f); }
    void DriverSteps() {
        for (Zorvan::RaceAIControl* d : drivers_)
            d->FixedUpdate();
    }

private:
    app::Game game_;
    std::vector<Zorvan::RaceAIControl*> drivers_;
    bool ok_ = false;
};

// N cars on the grid, then `work` on them once an iteration, timed in this thread's CPU time.
void RunField(benchmark::State& state, void (Field::*work)(), bool realTime) {
    const int n = static_cast<int>(state.range(0));
    Field field(n);
    if (!field.Ok()) {
        state.SkipWithError("the circuit did not fill its grid");
        return;
    }
    const double start = bench::CpuSeconds();
    for (auto _ : state)
        (field.*work)();
    Report(state, bench::CpuSeconds() - start, n, realTime);
}

void BM_RaceFrame(benchmark::State& state) {
    RunField(state, &Field::Frame, true);
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// The drivers' physics steps alone (progress, aim, speed, offsets, rays), N cars a frame.
void BM_RaceAIStep(benchmark::State& state) {
    RunField(state, &Field::DriverSteps, false);
}
BENCHMARK(BM_RaceAIStep)->Arg(1)->Arg(10)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
