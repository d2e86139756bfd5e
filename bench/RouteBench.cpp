// Route queries by distance, as every route driver asks several times per physics step: the cost
// must grow with the logarithm of the route's waypoints, not with their number. A route of N
// waypoints on a circle; the queries walk the whole loop in uneven strides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "ai/AIPath.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"

namespace {

void BM_RoutePointByDistance(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    host::Host h;
    h.GetLog().SetConsole(false);
    Zorvan::AIPath* path = nullptr;
    {
        host::Host::AwakeBatch batch(h);
        host::Node& root = h.CreateNode("Route");
        path = root.AddComponent<Zorvan::AIPath>();
        const float radius = 5.0f * static_cast<float>(count) / (2 * host::Mathf::PI);  // 5 m apart
        for (int k = 0; k < count; ++k) {
            const float a = 2 * host::Mathf::PI * static_cast<float>(k) / static_cast<float>(count);
            host::Node& w = h.CreateNode("Waypoint", &root);
            w.SetPosition({radius * std::cos(a), 0, radius * std::sin(a)});
            path->Waypoints.emplace_back(&w, 2, 2, 30);
        }
    }
    const float stride = path->Length() / 977.0f;
    float d = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path->GetRoutePoint(d));
        d += stride;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(count);
}
BENCHMARK(BM_RoutePointByDistance)->RangeMultiplier(8)->Range(8, 1 << 18)->Complexity();

}  // namespace
