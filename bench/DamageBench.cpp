// What a dent costs: the vertex work of one contact on a built body's shell (normals and bounds
// included), the coarse collider's update in the next physics step, and a whole frame of a
// 20-car pile-up on the proving ground.
#include <benchmark/benchmark.h>

#include "BenchScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/Game.h"
#include "content/BodyParams.h"
#include "content/CarBody.h"
#include "damage/VehicleDamageController.h"
#include "engine/physics/BulletWorld.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Resources.h"
#include "host/render/MeshRenderer.h"
#include "vehicle/CarController.h"

namespace {

// A built body on a rigid body, with a damage controller that sees only the named part.
struct Body {
    Body() = default;
    Body(content::BodyStyle style, const char* only) {
        Build(style);
        Prepare(only);
    }
    void Build(content::BodyStyle style) {
        h.GetLog().SetConsole(false);
        engine::BulletWorld::Install(h);
        h.CreateNode("Ground").AddComponent<host::PlaneCollider>();
        host::Host::AwakeBatch batch(h);
        host::Node& root = h.CreateNode("Car");
        root.SetPosition({0, 0.05f, 0});
        root.AddComponent<host::RigidBody>()->Mass = 1400;
        root.AddComponent<content::CarBody>()->Params.Style = style;
        damage = root.AddComponent<Zorvan::VehicleDamageController>();
        car = &root;
    }
    void Prepare(const char* only) {
        h.Frame(0.02f);
        // Only the part asked for: everything else is dropped from the working set.
        std::erase_if(damage->DamageableMeshes,
                      [only](const Zorvan::DamageMeshData& e) { return e.Transform->Name() != only; });
        for (const Zorvan::DamageMeshData& e : damage->DamageableMeshes) {
            vertices += e.Verts.size();
            original.push_back(e.Verts);
        }
        nose = car->TransformPoint(
            {0, 0.6f,
             damage->DamageableMeshes.empty() ? 0 : damage->DamageableMeshes[0].Mesh->bounds.Max().z});
    }
    // Back to the undented body, so every contact meets the surface where it started.
    void Repair() {
        for (std::size_t e = 0; e < damage->DamageableMeshes.size(); ++e)
            damage->DamageableMeshes[e].Verts = original[e];
    }
    // A head-on contact at 60 km/h, moved a little each time.
    void Dent(int i) {
        const float x = static_cast<float>(i % 9 - 4) * 0.1f;
        damage->SetDamage({nose + host::Vector3{x, 0, 0}, {0, 0, -16.7f}, {0, 0, -1}, 1});
        damage->FinalizeDamage();
    }
    host::Host h;
    host::Host::CurrentScope scope{h};
    Zorvan::VehicleDamageController* damage = nullptr;
    host::Node* car = nullptr;
    host::Vector3 nose;
    std::size_t vertices = 0;
    std::vector<std::vector<host::Vector3>> original;
};

// Every tenth contact the body is repaired, untimed, so the dents stay as deep as a crash makes them.
template <class Work>
void Dents(benchmark::State& state, Body& body, Work work) {
    int i = 0;
    for (auto _ : state) {
        if (++i % 10 == 0) {
            state.PauseTiming();
            body.Repair();
            state.ResumeTiming();
        }
        work(i);
    }
}

void BM_DentShell(benchmark::State& state) {
    Body body(static_cast<content::BodyStyle>(state.range(0)), "Shell");
    if (body.damage->DamageableMeshes.empty()) {
        state.SkipWithError("no shell");
        return;
    }
    Dents(state, body, [&](int i) { body.Dent(i); });
    state.counters["vertices"] = static_cast<double>(body.vertices);
}
// A shell of a car's size as fine as the finest bodies: a 141 x 141 grid (19.9k vertices) bent
// into a half tube 4.6 m long, 1.8 m wide and 1.3 m tall.
void BM_DentShell20k(benchmark::State& state) {
    Body body;
    body.h.GetLog().SetConsole(false);
    {
        host::Host::AwakeBatch batch(body.h);
        host::Node& root = body.h.CreateNode("Car");
        root.AddComponent<host::RigidBody>()->Mass = 1400;
        auto mesh = std::make_shared<host::Mesh>("Shell");
        const int n = 141;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float z = -2.3f + 4.6f * static_cast<float>(i) / (n - 1);
                const float a = 3.14159265f * static_cast<float>(j) / (n - 1);
                mesh->vertices.push_back({0.9f * std::cos(a), 0.15f + 1.3f * std::sin(a), z});
            }
        for (int i = 0; i + 1 < n; ++i)
            for (int j = 0; j + 1 < n; ++j) {
                const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
                mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
            }
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        host::Node& shell = body.h.CreateNode("Shell", &root);
        shell.AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        shell.AddComponent<host::MeshRenderer>();
        body.damage = root.AddComponent<Zorvan::VehicleDamageController>();
        body.car = &root;
    }
    body.Prepare("Shell");
    // Into the flank, where the grid is as fine as anywhere.
    body.nose = body.car->TransformPoint({0.9f, 0.3f, 0});
    Dents(state, body, [&](int i) {
        const float z = static_cast<float>(i % 9 - 4) * 0.1f;
        body.damage->SetDamage({body.nose + host::Vector3{0, 0, z}, {-16.7f, 0, 0}, {-1, 0, 0}, 1});
        body.damage->FinalizeDamage();
    });
    state.counters["vertices"] = static_cast<double>(body.vertices);
}
BENCHMARK(BM_DentShell20k)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_DentShell)
    ->Arg(static_cast<int>(content::BodyStyle::Saloon))
    ->Arg(static_cast<int>(content::BodyStyle::Van))
    ->Unit(benchmark::kMicrosecond);

// The physics step after a dent of the coarse collider (its hull is built again) against one
// without; the difference is the collider's update.
void BM_ColliderStep(benchmark::State& state) {
    Body body(content::BodyStyle::Saloon, "Collider");
    const bool dent = state.range(0) != 0;
    Dents(state, body, [&](int i) {
        if (dent) body.Dent(i);
        body.h.Frame(0.02f);
    });
    state.counters["vertices"] = static_cast<double>(body.vertices);
}
BENCHMARK(BM_ColliderStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Ten pairs of sedans, nose to nose 30 m apart, on the proving ground with the whole game (player,
// camera, HUD) and the null renderer; the frames after they met.
void BM_PileUpFrame(benchmark::State& state) {
    app::Game game(bench::Options());
    host::Host& h = game.Host();
    if (!bench::EmptyScene(game, "proving_ground")) {
        state.SkipWithError("the proving ground did not load");
        return;
    }
    game.UseNullRenderer();
    const host::TemplateRef<Zorvan::CarController> sedan("sedan");
    std::vector<Zorvan::CarController*> cars;
    std::vector<bench::FixedDriver*> rams;  // full throttle at each other until they meet, then pushing
    for (int i = 0; i < 20; ++i) {
        const bool north = i % 2 == 0;
        const host::Vector3 at{static_cast<float>(i / 2) * 2.6f - 12, 0.3f, north ? -215.0f : -185.0f};
        auto* car = host::Instantiate(h, sedan, at, host::Quaternion::Euler(0, north ? 0.0f : 180.0f, 0));
        if (!car) {
            state.SkipWithError("no sedan");
            return;
        }
        cars.push_back(car);
        rams.push_back(car->GetNode().AddComponent<bench::FixedDriver>());
        rams.back()->acceleration = 1;
    }
    h.Frame(0.02f);
    for (std::size_t i = 0; i < cars.size(); ++i)
        cars[i]->SetCarControl(rams[i]);
    for (int i = 0; i < 200; ++i)  // 4 s: they meet at about 50 km/h between them
        h.Frame(0.02f);
    for (auto _ : state)
        h.Frame(0.02f);
    float engine = 0;
    for (const Zorvan::CarController* car : cars)
        engine += car->EngineHealth();
    state.counters["mean_engine_health"] = engine / static_cast<float>(cars.size());
}
BENCHMARK(BM_PileUpFrame)->Unit(benchmark::kMillisecond);

}  // namespace
