// Cost of one drawn frame of a busy street: 20 cars of 30 renderers (~1.6k vertices each), 16 point
// lights, 2000 particles, a trail per car, a terrain and a shadowing sun. The null renderer (culling,
// visibility, light choice: the CPU work both renderers share) is the peer of the OpenGL one;
// "Submit" times the CPU side of handing the frame to OpenGL, "Finished" waits for llvmpipe (or the
// GPU) to draw it. Arguments: vertices per part, 1617 (the car-sized scene) or 25; and the frame's
// width (16:9). On llvmpipe the small meshes in a 64-pixel frame leave mostly the per-draw cost of
// the renderer and Mesa's API layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "host/core/Host.h"
#include "host/core/Screen.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/Terrain.h"
#include "host/render/TrailRenderer.h"

namespace {

using host::Vector3;

// A UV sphere of (rings + 1) x (segments + 1) vertices.
std::shared_ptr<host::Mesh> Sphere(int rings, int segments, float radius) {
    auto m = std::make_shared<host::Mesh>();
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            // th runs from the top pole to the bottom one and ph once round. The last column
            // repeats the positions of the first, because its u is 1 instead of 0.
            const float th = host::Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
            const float ph = 2 * host::Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            m->vertices.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings)});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // a is a vertex and b the one below it in the next row, segments + 1 entries on; the
            // two triangles fill the cell between them. With 4 segments, r = 1 and s = 2 give a =
            // 7 and b = 12, so the triangles are 7, 12, 8 and 8, 12, 13.
            const int a = r * (segments + 1) + s, b = a + segments + 1;
            m->triangles.insert(m->triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    m->RecalculateBounds();
    return m;
}

// Builds the whole scene in its constructor and then leaves it still: the benchmarks call only
// Render, never host.Frame, so each timed frame draws the same content.
class Street {
public:
    Street(int vertices, int width) {
        // The argument picks one of two meshes and is not an exact count. Above 100 the sphere has
        // 33 * 49 = 1617 vertices, otherwise 5 * 5 = 25.
        const int rings = vertices > 100 ? 32 : 4, segments = vertices > 100 ? 48 : 4;
        host.GetLog().SetConsole(false);
        // The renderers get their size separately, so this must stay the same formula as theirs:
        // 1280 gives 720 and 64 gives 36, by integer division.
        host.Statics<host::Screen>().SetSize(width, width * 9 / 16);
        host::Node& cam = host.CreateNode("camera");
        cam.SetPosition({0, 12, -30});
        cam.LookAt({0, 0, 30});
        cam.AddComponent<host::Camera>()->FarClipPlane = 400;
        host::Node& sunNode = host.CreateNode("sun");
        sunNode.SetForward({-0.4f, -1, 0.3f});
        auto* sun = sunNode.AddComponent<host::Light>();
        sun->Type = host::LightType::Directional;
        sun->Shadows = host::LightShadows::Soft;

        host::Node& ground = host.CreateNode("ground");
        ground.SetPosition({-100, 0, -50});
        auto* terrain = ground.AddComponent<host::Terrain>();
        terrain->Size = {200, 4, 200};
        terrain->Layers.resize(4);
        // The height array needs 65 * 65 entries to match the resolution; all zero makes the
        // ground flat.
        terrain->SetHeights(65, std::vector<float>(65 * 65, 0.0f));

        auto material = std::make_shared<host::Material>(host::Color(0.6f, 0.1f, 0.1f, 1));
        auto glass = std::make_shared<host::Material>(host::Color(0.2f, 0.3f, 0.4f, 0.4f));
        glass->Mode = host::RenderMode::Transparent;
        for (int car = 0; car < 20; ++car) {
            host::Node& root = host.CreateNode("car" + std::to_string(car));
            // Five cars to a row, 8 apart, and four rows 12 apart: car 7 stands at x = 2 * 8 - 16
            // = 0, z = 12.
            root.SetPosition({static_cast<float>(car % 5) * 8 - 16, 0.5f, static_cast<float>(car / 5) * 12});
            for (int part = 0; part < 30; ++part) {
                host::Node& n = host.CreateNode("part", &root);
                // Two layers of three rows of five parts, centred on the car in x and z. Part 22
                // is in layer 1, column 2, row 7 / 5 = 1, so it sits at (0, 1, 0).
                n.SetLocalPosition({static_cast<float>(part % 5) * 0.6f - 1.2f, static_cast<float>(part / 15),
                                    static_cast<float>(part % 15 / 5) * 1.2f - 1.2f});
                auto* r = n.AddComponent<host::MeshRenderer>();
                r->SetSharedMesh(
                    Sphere(rings, segments, 0.4f));  // each part its own mesh, as dented cars have
                // Parts 9, 19 and 29 are glass, which makes 60 of the 600 renderers transparent.
                // The two materials are shared by all cars, unlike the meshes.
                r->SetSharedMaterials({part % 10 == 9 ? glass : material});
            }
            auto* trail = root.AddComponent<host::TrailRenderer>();
            // Far more than the 40 / 60 s simulated below, so that the points laid there are still
            // present when timing starts.
            trail->Time = 100;
            trail->StartWidth = trail->EndWidth = 0.3f;
            trails.push_back(trail);
        }
        for (int i = 0; i < 16; ++i) {
            host::Node& n = host.CreateNode("lamp");
            n.SetPosition({static_cast<float>(i % 4) * 10 - 15, 1.5f, static_cast<float>(i / 4) * 12});
            auto* l = n.AddComponent<host::Light>();
            l->Range = 8;
            l->Intensity = 2;
        }
        for (int i = 0; i < 4; ++i) {
            host::Node& n = host.CreateNode("smoke");
            n.SetPosition({static_cast<float>(i) * 8 - 12, 1, 6});
            auto* e = n.AddComponent<host::ParticleEmitter>();
            // Four emitters with a burst of 500 each give the 2000 particles. The long lifetime
            // and zero speed keep that number and their places unchanged.
            e->MaxParticles = 500;
            e->BurstCount = 500;
            e->StartLifetimeMin = e->StartLifetimeMax = 1000;
            e->StartSpeedMin = e->StartSpeedMax = 0;
            e->ShapeRadius = 3;
            e->Shape = host::EmitterShape::Sphere;
            e->Play();
        }
        // A few frames lay the trails' points.
        for (int f = 0; f < 40; ++f) {
            // Each car moves before the frame runs, so every frame sees a new position; over 40
            // frames that adds up to a trail 8 units long.
            for (auto* t : trails)
                t->GetNode().Translate({0, 0, 0.2f});
            host.Frame(1.0f / 60.0f);
        }
    }

    // Public because the renderers are constructed on it. The pointers in trails refer to
    // components that live in this host and own nothing.
    host::Host host;
    std::vector<host::TrailRenderer*> trails;
};

void BM_RenderFrame_Null(benchmark::State& state) {
    Street street(static_cast<int>(state.range(0)), 1280);
    engine::NullRenderer renderer(street.host, 1280, 720);
    for (auto _ : state)
        renderer.Render();
    state.counters["visible"] = renderer.Stats().visibleRenderers;
    state.counters["lights"] = renderer.Stats().lights;
    state.counters["particles"] = renderer.Stats().particles;
}
BENCHMARK(BM_RenderFrame_Null)->Arg(1617)->Unit(benchmark::kMillisecond);

// Shared body of both OpenGL benchmarks; finish decides whether each timed iteration also waits
// for the drawing. The street is declared before the renderer that uses its host, so it is
// destroyed after it.
void GlFrames(benchmark::State& state, bool finish) {
    const int width = static_cast<int>(state.range(1));
    Street street(static_cast<int>(state.range(0)), width);
    engine::RenderOptions o;
    o.width = width;
    o.height = width * 9 / 16;
    std::string error;
    auto gl = engine::GlRenderer::Create(street.host, o, error);
    // Without a usable OpenGL context the benchmark is reported as skipped, with the reason, and
    // the rest of the run goes on.
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    gl->Render();  // uploads
    // Waiting here keeps the first frame's uploads and drawing out of the timed loop.
    gl->Finish();
    for (auto _ : state) {
        gl->Render();
        if (finish) gl->Finish();
    }
    // When only submission is timed, frames may still be queued here; they are drained after the
    // loop, where the wait does not count.
    gl->Finish();
    state.counters["drawCalls"] = gl->Stats().drawCalls;
    state.counters["shadowCasters"] = gl->Stats().shadowCasters;
    state.counters["particles"] = gl->Stats().particles;
}

void BM_RenderFrame_GlSubmit(benchmark::State& state) {
    GlFrames(state, false);
}
// The first two cases differ only in mesh size and the last two only in frame width, so each step
// changes one cost at a time.
BENCHMARK(BM_RenderFrame_GlSubmit)
    ->Args({1617, 1280})
    ->Args({25, 1280})
    ->Args({25, 64})
    ->Unit(benchmark::kMillisecond);

void BM_RenderFrame_GlFinished(benchmark::State& state) {
    GlFrames(state, true);
}
BENCHMARK(BM_RenderFrame_GlFinished)->Args({1617, 1280})->Args({25, 1280})->Unit(benchmark::kMillisecond);

}  // namespace
