#include <benchmark/benchmark.h>

#include <string>

#include "content/BodyBuilder.h"
#include "host/core/Host.h"
#include "host/core/Node.h"

// One car body from its parameters, uncached: what a scene load pays for each new model.
static void BM_BuildBody(benchmark::State& state) {
    content::BodyParams params;
    params.Style = content::AllBodyStyles[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(host::EnumName(params.Style)));
    for (auto _ : state)
        benchmark::DoNotOptimize(content::BuildBody(params));
}
BENCHMARK(BM_BuildBody)
    ->DenseRange(0, static_cast<int>(std::size(content::AllBodyStyles)) - 1)
    ->Unit(benchmark::kMillisecond);

// Putting a cached body in a scene: the nodes and components of one more car of a known model,
// what each of a roster's inactive cars costs at scene load.
static void BM_InstantiateCachedBody(benchmark::State& state) {
    host::Host h;
    content::BodyParams params;
    const auto model = h.Statics<content::BodyCache>().Get(params);
    for (auto _ : state) {
        host::Node& car = h.CreateNode("Car");
        content::InstantiateBody(h, *model, car);
        state.PauseTiming();
        h.Destroy(car);
        h.Frame(0.02f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateCachedBody)->Unit(benchmark::kMillisecond);
