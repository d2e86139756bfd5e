#include <benchmark/benchmark.h>

#include <string>

#include "content/BodyBuilder.h"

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
