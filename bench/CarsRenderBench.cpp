// Cost of one drawn frame of a starting grid: 20 built car bodies (about 40 renderers and 20k
// vertices each, meshes and materials shared per model through BodyCache) on a track of textured
// terrain and an asphalt ring, under a shadowing sun. Argument: how many different models the 20
// cars are (1: all saloons; 4: saloons, hatchbacks, coupes and SUVs in turn; 8: estates, sports
// cars, vans and pickups too; 20: every car its own model and paint, as in a field drawn from the
// roster: ten styles, each in two sizes). "Submit" times the CPU
// side of handing the frame to OpenGL (llvmpipe's rasterising is not waited for); the null
// renderer is the CPU work both renderers share. Counters: draw calls and renderers in view.
// Every car has its lighting, as the shipped cars do, and the frames before the first draw run:
// every lamp holds its emission in a property block from its first frame on. The odd cars have
// their headlights on, every fourth its brake lamps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/BodyBuilder.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "feedback/CarLighting.h"
#include "host/core/Host.h"
#include "host/core/Screen.h"
#include "host/math/Random.h"
#include "host/mesh/MeshFilter.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "host/render/Terrain.h"
#include "host/render/Texture.h"

namespace {

using host::Vector3;

// A flat ring of road, `segments` quads around.
std::shared_ptr<host::Mesh> Ring(float radius, float width, int segments) {
    auto m = std::make_shared<host::Mesh>();
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * host::Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
        for (float r : {radius - width / 2, radius + width / 2}) {
            m->vertices.push_back({std::cos(a) * r, 0.02f, std::sin(a) * r});
            m->normals.push_back(Vector3::Up());
            m->uv.push_back({r / 4, static_cast<float>(i)});
        }
    }
    for (int i = 0; i < segments; ++i) {
        const int a = 2 * i;
        m->triangles.insert(m->triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<host::Texture> Noise(const host::Color& base) {
    auto t = std::make_shared<host::Texture>(128, 128, base);
    host::Random random(7);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float k = 0.8f + 0.4f * random.Value();
            t->SetPixel(x, y, {base.r * k, base.g * k, base.b * k, 1});
        }
    return t;
}

class Grid {
public:
    Grid(int models, int width) {
        host.GetLog().SetConsole(false);
        host.Statics<host::Screen>().SetSize(width, width * 9 / 16);
        host::Node& cam = host.CreateNode("camera");
        cam.SetPosition({0, 7, -14});
        cam.LookAt({0, 0, 30});
        cam.AddComponent<host::Camera>()->FarClipPlane = 600;
        host::Node& sunNode = host.CreateNode("sun");
        sunNode.SetForward({-0.4f, -1, 0.3f});
        auto* sun = sunNode.AddComponent<host::Light>();
        sun->Type = host::LightType::Directional;
        sun->Shadows = host::LightShadows::Soft;

        host::Node& ground = host.CreateNode("ground");
        ground.SetPosition({-200, 0, -200});
        auto* terrain = ground.AddComponent<host::Terrain>();
        terrain->Size = {400, 4, 400};
        terrain->Layers.resize(2);
        terrain->SetHeights(65, std::vector<float>(65 * 65, 0.0f));

        host::Node& track = host.CreateNode("track");
        track.SetPosition({-150, 0, 0});
        auto* road = track.AddComponent<host::MeshRenderer>();
        road->SetSharedMesh(Ring(150, 14, 256));
        auto asphalt = std::make_shared<host::Material>(host::Color(0.25f, 0.25f, 0.26f, 1));
        asphalt->SetTexture(Noise({0.5f, 0.5f, 0.5f, 1}));
        road->SetSharedMaterials({asphalt});

        constexpr content::BodyStyle kStyles[] = {content::BodyStyle::Saloon, content::BodyStyle::Hatchback,
                                                  content::BodyStyle::Coupe,  content::BodyStyle::Suv,
                                                  content::BodyStyle::Estate, content::BodyStyle::Sports,
                                                  content::BodyStyle::Van,    content::BodyStyle::Pickup,
                                                  content::BodyStyle::Muscle, content::BodyStyle::Micro};
        for (int car = 0; car < 20; ++car) {
            content::BodyParams params;
            params.Style = kStyles[car % std::min(models, 10)];
            if (models > 10) {
                // The second ten a size longer; every one its own paint.
                params.Length = content::StyleDefaults(params.Style).Length * (car < 10 ? 1.0f : 1.08f);
                const auto shade = [car](float k) {
                    const float x = static_cast<float>(car) * k;
                    return 0.15f + 0.7f * (x - std::floor(x));
                };
                params.Paint = {shade(0.37f), shade(0.61f), shade(0.83f), 1};
            }
            const auto model = host.Statics<content::BodyCache>().Get(params);
            host::Node& root = host.CreateNode("car" + std::to_string(car));
            root.SetPosition({car % 2 ? 2.5f : -2.5f, 0, static_cast<float>(car / 2) * 9});
            // Lighting first, as on a car whose body is built when it wakes.
            lights.push_back(root.AddComponent<Zorvan::CarLighting>());
            content::InstantiateBody(host, *model, root);
        }
        host.Frame(1.0f / 60.0f);
        for (std::size_t car = 0; car < lights.size(); ++car) {
            lights[car]->SetActiveMainLights(car % 2 == 1);
            lights[car]->SetActiveBrake(car % 4 == 1);
        }
        for (int frame = 0; frame < 40; ++frame)  // past the lamps' fades
            host.Frame(1.0f / 60.0f);
    }

    host::Host host;
    std::vector<Zorvan::CarLighting*> lights;
};

void BM_CarsFrame_Null(benchmark::State& state) {
    Grid grid(static_cast<int>(state.range(0)), 1280);
    engine::NullRenderer renderer(grid.host, 1280, 720);
    for (auto _ : state)
        renderer.Render();
    state.counters["visible"] = renderer.Stats().visibleRenderers;
}
BENCHMARK(BM_CarsFrame_Null)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Second argument: 0 draws every object on its own, as the renderer did before instancing; 1
// instances each mesh's objects; 2 makes the draws of one state one multi-draw call as well, where
// the driver can (counter multiDraw 1), else as 1. Third: 1 draws through an OpenGL ES context, as
// phones do. Fourth: 1 gives every car its own copies of its meshes, as the damage controller does
// when a car starts.
void CarsFrameGl(benchmark::State& state, bool ownMeshes) {
    Grid grid(static_cast<int>(state.range(0)), 1280);
    if (ownMeshes)
        for (host::MeshFilter* filter : grid.host.FindComponents<host::MeshFilter>())
            filter->MeshInstance();
    engine::RenderOptions o;
    o.width = 1280;
    o.height = 720;
    std::string error;
    auto gl = engine::GlRenderer::Create(grid.host, o, error, state.range(2) != 0);
    if (!gl) {
        state.SkipWithError(("no OpenGL: " + error).c_str());
        return;
    }
    gl->SetInstancing(state.range(1) != 0);
    gl->SetMultiDraw(state.range(1) == 2);
    gl->Render();  // uploads
    gl->Finish();
    for (auto _ : state)
        gl->Render();
    gl->Finish();
    state.counters["drawCalls"] = gl->Stats().drawCalls;
    state.counters["multiDraws"] = gl->Stats().multiDrawCommands;
    state.counters["multiDraw"] = gl->MultiDraw() ? 1 : 0;
    state.counters["visible"] = gl->Stats().visibleRenderers;
    state.counters["shadowCasters"] = gl->Stats().shadowCasters;
}

void BM_CarsFrame_GlSubmit(benchmark::State& state) {
    CarsFrameGl(state, false);
}
BENCHMARK(BM_CarsFrame_GlSubmit)
    ->ArgsProduct({{1, 4, 8, 20}, {2, 1}, {0, 1}})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond);

void BM_CarsFrame_GlSubmitOwnMeshes(benchmark::State& state) {
    CarsFrameGl(state, true);
}
BENCHMARK(BM_CarsFrame_GlSubmitOwnMeshes)
    ->ArgsProduct({{8, 20}, {2, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
