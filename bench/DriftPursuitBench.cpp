// Drift and pursuit drivers at scale, on the flat test ground with the real physics: the whole
// physics step per car (`BM_*CarStep`) and the drivers' own share of it (`BM_*AIShare`: only
// their physics steps, the cars standing where the last whole step left them). The counter
// us_per_car_step is the figure to read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchScene.h"
#include "ai/AIPath.h"
#include "ai/DriftAIControl.h"
#include "ai/PursuitAIControl.h"
#include "ai/WaypointData.h"
#include "app/CarSession.h"
#include "app/Game.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"

namespace {

constexpr float Radius = 40;  // m, the drift circle; its waypoints every 10 degrees

struct Field {
    app::Game game;
    std::vector<host::Component*> drivers;

    Field() : game(Options()) {
        game.Host().LoadSceneNow("test_ground");
        game.UseNullRenderer();
        app::ClearTrack(game.Host());
    }
    static app::GameOptions Options() {
        app::GameOptions o;
        o.assets = ZORVAN_SOURCE_ASSETS;
        o.quiet = true;
        return o;
    }
    host::Host& H() { return game.Host(); }
    Zorvan::CarController* Car(const host::Vector3& at, float yaw) {
        host::Node* node = host::Instantiate(H(), "sedan", at, host::Quaternion::Euler(0, yaw, 0));
        return node ? node->GetComponent<Zorvan::CarController>() : nullptr;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            H().Frame(H().GetTime().FixedDeltaTime());
    }
};

// N drift cars spread round circles of 40 m, one circle per 10 cars, side by side.
std::unique_ptr<Field> DriftField(int n) {
    auto f = std::make_unique<Field>();
    host::Host& h = f->H();
    std::vector<Zorvan::AIPath*> routes;
    for (int c = 0; c < (n + 9) / 10; ++c) {
        host::Host::AwakeBatch batch(h);
        host::Node& root = h.CreateNode("Route");
        auto* path = root.AddComponent<Zorvan::AIPath>();
        path->AIConfigAsset.SetKey("ai/drift");
        const host::Vector3 centre{120.0f * static_cast<float>(c), 0, -2500};
        for (int k = 0; k < 36; ++k) {
            const float a = host::Mathf::Deg2Rad * 10.0f * static_cast<float>(k);
            host::Node& w = h.CreateNode("Waypoint", &root);
            w.SetPosition(centre + host::Vector3{-Radius * std::cos(a), 0, Radius * std::sin(a)});
            path->Waypoints.emplace_back(&w, 0, 0, 18);
        }
        routes.push_back(path);
    }
    for (int k = 0; k < n; ++k) {
        Zorvan::AIPath& route = *routes[static_cast<std::size_t>(k / 10)];
        const Zorvan::RoutePoint p = route.GetRoutePoint(route.Length() * static_cast<float>(k % 10) / 10);
        Zorvan::CarController* car = f->Car(p.Position + host::Vector3{0, 0.3f, 0},
                                            std::atan2(p.Direction.x, p.Direction.z) * host::Mathf::Rad2Deg);
        host::Host::AwakeBatch batch(h);
        auto* d = car->GetNode().AddComponent<Zorvan::DriftAIControl>();
        d->AIPath = &route;
        f->drivers.push_back(d);
    }
    f->Steps(100);  // up to speed
    return f;
}

// A target driving off at a steady 60 km/h and N chasers parked in a row behind it, all chasing.
std::unique_ptr<Field> PursuitField(int n) {
    auto f = std::make_unique<Field>();
    Zorvan::CarController* target = f->Car({0, 0.3f, -2000}, 0);
    host::RigidBody* body = target->RB.Get();
    for (int k = 0; k < n; ++k) {
        Zorvan::CarController* car = f->Car(
            {6.0f * static_cast<float>(k % 10 - 5), 0.3f, -2030.0f - 8.0f * static_cast<float>(k / 10)}, 0);
        host::Host::AwakeBatch batch(f->H());
        auto* d = car->GetNode().AddComponent<Zorvan::PursuitAIControl>();
        d->AIConfigAsset.SetKey("ai/pursuit");
        d->TargetRB = body;
        d->InPursuit = true;
        f->drivers.push_back(d);
    }
    f->Steps(1);
    body->SetVelocity({0, 0, 60 / 3.6f});
    f->Steps(100);
    return f;
}

void CarStep(benchmark::State& state, std::unique_ptr<Field> (*make)(int)) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<Field> f = make(n);
    const double start = bench::CpuSeconds();
    for (auto _ : state)
        f->Steps(1);
    bench::ReportCarSteps(state, bench::CpuSeconds() - start, n);
}

void AIShare(benchmark::State& state, std::unique_ptr<Field> (*make)(int)) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<Field> f = make(n);
    const double start = bench::CpuSeconds();
    for (auto _ : state)
        for (host::Component* d : f->drivers)
            d->FixedUpdate();
    bench::ReportCarSteps(state, bench::CpuSeconds() - start, n);
}

void BM_DriftCarStep(benchmark::State& state) {
    CarStep(state, DriftField);
}
void BM_DriftAIShare(benchmark::State& state) {
    AIShare(state, DriftField);
}
void BM_PursuitCarStep(benchmark::State& state) {
    CarStep(state, PursuitField);
}
void BM_PursuitAIShare(benchmark::State& state) {
    AIShare(state, PursuitField);
}
BENCHMARK(BM_DriftCarStep)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriftAIShare)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_PursuitCarStep)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PursuitAIShare)->Arg(1)->Arg(10)->Arg(50);

}  // namespace
