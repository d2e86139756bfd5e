// Costs of the runtime's hot paths: the per-frame walk over components, handle lookups, events.
#include <benchmark/benchmark.h>

#include "host/core/Event.h"
#include "host/core/Host.h"

namespace {

struct Ticker : host::Component {
    using host::Component::Component;
    float acc = 0;
    void FixedUpdate() override { acc += 1.0f; }
    void Update() override { acc += 0.5f; }
};

// One frame holding one physics step, over N components spread on N/4 nodes in a hierarchy.
void BM_FrameWithComponents(benchmark::State& state) {
    host::Host h;
    const auto n = static_cast<int>(state.range(0));
    host::Node* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        // Every fourth component starts a new node below the previous one, and every 64th starts a
        // new root, so the hierarchy is made of chains up to 16 nodes deep. With n = 100 there are
        // 25 nodes, in chains of 16 and 9. The first pass always creates a node, so parent is set
        // before it is used.
        if (i % 4 == 0) parent = &h.CreateNode("n", i % 64 == 0 ? nullptr : parent);
        parent->AddComponent<Ticker>();
    }
    // One frame runs untimed, so work done only on the first frame stays out of the figure.
    h.Frame(0.02f);
    for (auto _ : state)
        h.Frame(0.02f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithComponents)->Arg(100)->Arg(1000)->Arg(10000);

void BM_RefGet(benchmark::State& state) {
    host::Host h;
    std::vector<host::Ref<Ticker>> refs;
    for (int i = 0; i < 1024; ++i)
        refs.emplace_back(h.CreateNode("n").AddComponent<Ticker>());
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because the number of handles, 1024, is a power of two; change
        // both together.
        benchmark::DoNotOptimize(refs[i++ & 1023].Get());
    }
}
BENCHMARK(BM_RefGet);

void BM_EventRaise(benchmark::State& state) {
    host::Event<float> e;
    float sum = 0;
    std::vector<host::Subscription> subs;
    for (int i = 0; i < state.range(0); ++i)
        subs.push_back(e.Subscribe([&](float v) { sum += v; }));
    for (auto _ : state)
        e.SafeInvoke(1.0f);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaise)->Arg(0)->Arg(1)->Arg(8);

void BM_WorldPoseOfDeepChild(benchmark::State& state) {
    host::Host h;
    host::Node* n = &h.CreateNode("root");
    host::Node* root = n;
    for (int i = 0; i < 8; ++i) {
        n = &h.CreateNode("c", n);
        n->SetLocalPosition({1, 0, 0});
    }
    float x = 0;
    for (auto _ : state) {
        // x grows each time, so the root really moves and the pose of the deepest child, eight
        // levels down, cannot be reused from the last pass.
        root->SetLocalPosition({x += 0.001f, 0, 0});  // dirties the chain
        benchmark::DoNotOptimize(n->Position());
    }
}
BENCHMARK(BM_WorldPoseOfDeepChild);

}  // namespace
