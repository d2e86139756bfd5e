// Destroying many roots in one frame: each destroyed root used to be searched for and erased from
// the scene's root list one at a time, which made the frame quadratic in the number of roots.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Node.h"

namespace {

// Makes state.range(0) roots, destroys them all (front first, the worst order for a list), and
// times the frame that frees them.
void BM_DestroyRoots(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<host::Host>();
        std::vector<host::Node*> roots;
        roots.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            roots.push_back(&host->CreateNode("root"));
        for (host::Node* n : roots)
            host->Destroy(*n);
        state.ResumeTiming();
        host->Frame(1.0f / 60.0f);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_DestroyRoots)->Arg(40000)->Arg(80000)->Arg(2000000)->Unit(benchmark::kMillisecond);

}  // namespace
