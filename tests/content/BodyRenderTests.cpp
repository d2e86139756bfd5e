// Built car bodies as the OpenGL renderer draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "content/BodyBuilder.h"
#include "content/BodyLamp.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "feedback/CarLighting.h"
#include "host/core/Node.h"
#include "host/core/Screen.h"
#include "host/mesh/MeshFilter.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "support/TestHost.h"

namespace {

using host::Color;
using host::Vector3;

constexpr int kWidth = 400, kHeight = 240;

// Cars of `models` models in turn in rows, glass and lamps included, each with its lighting, on a
// ground slab under a low sun.
struct Paddock {
    test::TestHost t;
    host::Camera* camera = nullptr;
    std::vector<host::Node*> cars;
    std::vector<Zorvan::CarLighting*> lights;

    explicit Paddock(int count, const Vector3& eye = {6, 5, -9}, const Vector3& at = {0, 0.6f, 4},
                     int models = 2) {
        t.host.Statics<host::Screen>().SetSize(kWidth, kHeight);
        host::Node& cam = t.host.CreateNode("camera");
        cam.SetPosition(eye);
        cam.LookAt(at);
        camera = cam.AddComponent<host::Camera>();
        host::Node& sunNode = t.host.CreateNode("sun");
        sunNode.SetForward(Vector3{-0.5f, -0.7f, 0.4f}.Normalized());
        auto* sun = sunNode.AddComponent<host::Light>();
        sun->Type = host::LightType::Directional;
        host::Node& ground = t.host.CreateNode("ground");
        ground.SetLocalScale({60, 0.1f, 60});
        ground.SetPosition({0, -0.05f, 0});
        auto* slab = ground.AddComponent<host::MeshRenderer>();
        auto mesh = std::make_shared<host::Mesh>();
        mesh->vertices = {{-0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        slab->SetSharedMesh(mesh);
        slab->SetSharedMaterials({std::make_shared<host::Material>(Color{0.4f, 0.4f, 0.42f, 1})});
        constexpr content::BodyStyle kStyles[] = {content::BodyStyle::Saloon, content::BodyStyle::Hatchback,
                                                  content::BodyStyle::Suv, content::BodyStyle::Coupe};
        for (int i = 0; i < count; ++i) {
            content::BodyParams params;
            params.Style = kStyles[i % models];
            host::Node& car = t.host.CreateNode("car" + std::to_string(i));
            car.SetPosition({i % 2 ? 1.3f : -1.3f, 0, static_cast<float>(i / 2) * 6});
            // Lighting first, as on a car whose body is built when it wakes.
            lights.push_back(car.AddComponent<Zorvan::CarLighting>());
            content::InstantiateBody(t.host, *t.host.Statics<content::BodyCache>().Get(params), car);
            cars.push_back(&car);
        }
    }

    // Lamps hold their emission in property blocks from their first frame on; `lit(i)` cars have
    // their headlights and brake lamps on. Runs the fades out.
    void SwitchLamps(const std::function<bool(int)>& lit) {
        t.Frame();
        for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
            lights[static_cast<std::size_t>(i)]->SetActiveBrake(lit(i));
            lights[static_cast<std::size_t>(i)]->SetActiveMainLights(lit(i));
        }
        for (int frame = 0; frame < 60; ++frame)
            t.Frame();
    }

    engine::Image Draw(bool instancing, int* drawCalls = nullptr, bool multiDraw = true) {
        engine::RenderOptions o;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        auto gl = engine::GlRenderer::Create(t.host, o, error);
        EXPECT_NE(gl, nullptr) << error;
        if (!gl) return {};
        gl->SetInstancing(instancing);
        gl->SetMultiDraw(multiDraw);
        engine::Renderer& r = t.host.Install<engine::Renderer>(std::move(gl));
        t.host.SetRenderHook([&r] { r.Render(); });
        t.Frame();
        engine::Image image;
        EXPECT_TRUE(r.ReadPixels(image));
        if (drawCalls) *drawCalls = r.Stats().drawCalls;
        return image;
    }
};

// The largest difference of a channel, and how many channels differ.
std::pair<int, int> Difference(const engine::Image& a, const engine::Image& b) {
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) {
        const int d = std::abs(a.pixels[i] - b.pixels[i]);
        worst = std::max(worst, d);
        differing += d > 0;
    }
    return {worst, differing};
}

bool CanMultiDraw(test::TestHost& t) {
    engine::RenderOptions o;
    o.width = kWidth;
    o.height = kHeight;
    std::string error;
    auto gl = engine::GlRenderer::Create(t.host, o, error);
    return gl && gl->MultiDraw();
}

float Luma(const Color& c) {
    return c.Grayscale() * 255;
}

TEST(BodyRender, InstancedDrawingGivesThePictureOfOneDrawPerObject) {
    // Four models, lamps lit on some cars and not on others, and one boot lid painted red by its
    // own block (drawn alone).
    Paddock paddock(8, {6, 5, -9}, {0, 0.6f, 4}, 4);
    paddock.SwitchLamps([](int i) { return i % 3 == 1; });
    host::PropertyBlock red;
    red.SetColor("_Color", {0.8f, 0.05f, 0.05f, 1});
    host::Node* boot = paddock.cars[2]->Find("BuiltBody/BootLid");
    ASSERT_NE(boot, nullptr);
    auto* bootRenderer = boot->GetComponent<host::MeshRenderer>();
    bootRenderer->SetPropertyBlock(red);
    int batched = 0, single = 0;
    const engine::Image a = paddock.Draw(true, &batched, false);
    const engine::Image b = paddock.Draw(false, &single);
    const Vector3 onBoot = paddock.camera->WorldToScreenPoint(bootRenderer->Bounds().center);
    const Color painted = a.Pixel(static_cast<int>(onBoot.x), static_cast<int>(onBoot.y));
    EXPECT_GT(painted.r, 3 * painted.g) << painted.r << " " << painted.g;
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = std::abs(a.pixels[i] - b.pixels[i]);
        worst = std::max(worst, d);
        differing += d > 0;
    }
    // Glass batched into world space on the CPU may round a last bit differently.
    EXPECT_LE(worst, 2);
    EXPECT_LT(differing, static_cast<int>(a.pixels.size() / 1000));
    EXPECT_LT(batched * 3, single) << batched << " vs " << single;
}

TEST(BodyRender, LitAndUnlitLampsOfOneModelStillInstance) {
    // Lamps hold their emission in property blocks; blocks that differ only there must not split
    // a model's lamps into a draw each: the field draws in as many calls as with no blocks at all.
    Paddock paddock(6, {6, 5, -9}, {0, 0.6f, 4}, 1);
    paddock.SwitchLamps([](int i) { return i % 2 == 1; });
    std::vector<host::MeshRenderer*> lamps;
    for (host::Node* car : paddock.cars)
        for (content::BodyLamp* lamp : car->GetComponentsInChildren<content::BodyLamp>())
            lamps.push_back(lamp->GetNode().GetComponent<host::MeshRenderer>());
    ASSERT_EQ(lamps.size(), 6u * 10u);
    for (host::MeshRenderer* r : lamps)
        EXPECT_TRUE(r->HasPropertyBlock()) << r->GetNode().Name();
    int mixed = 0, plain = 0;
    paddock.Draw(true, &mixed);
    for (host::MeshRenderer* r : lamps)
        r->SetPropertyBlock({});
    paddock.Draw(true, &plain);
    EXPECT_EQ(mixed, plain);
}

TEST(BodyRender, ALitLampIsBrighterThanAnUnlitOneInDaylight) {
    // Looking at the saloon's nose, both headlights in view.
    Paddock paddock(1, {-0.6f, 1.3f, 7.5f}, {-1.3f, 0.6f, 0});
    std::vector<host::MeshRenderer*> headlights;
    for (content::BodyLamp* lamp : paddock.cars[0]->GetComponentsInChildren<content::BodyLamp>())
        if (lamp->Type == Zorvan::CarLightType::Main)
            headlights.push_back(lamp->GetNode().GetComponent<host::MeshRenderer>());
    ASSERT_EQ(headlights.size(), 2u);
    const engine::Image off = paddock.Draw(true);
    for (host::MeshRenderer* r : headlights) {
        host::PropertyBlock lit;
        lit.SetColor("_EmissionColor", r->GetNode().GetComponent<content::BodyLamp>()->LitColor);
        r->SetPropertyBlock(lit);
    }
    const engine::Image on = paddock.Draw(true);
    if (const char* dump = std::getenv("ZORVAN_RENDER_DUMP")) {
        std::string error;
        engine::WritePng(on, dump, error);
    }
    for (host::MeshRenderer* r : headlights) {
        const Vector3 p = paddock.camera->WorldToScreenPoint(r->Bounds().center);
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_GT(Luma(on.Pixel(x, y)), Luma(off.Pixel(x, y)) + 40)
            << r->GetNode().Name() << ": " << Luma(on.Pixel(x, y)) << " vs " << Luma(off.Pixel(x, y));
    }
}

TEST(BodyRender, MultiDrawGivesThePictureOfADrawPerMeshInFewerCalls) {
    // Four models, lamps lit on some cars, a boot lid painted by its own block (drawn alone, which
    // breaks a call), and two cars with their own copies of every mesh, as the damage controller
    // gives them: more casters and panels than one block of instances holds.
    Paddock paddock(12, {6, 5, -9}, {0, 0.6f, 4}, 4);
    if (!CanMultiDraw(paddock.t)) GTEST_SKIP() << "no OpenGL 4.3";
    paddock.SwitchLamps([](int i) { return i % 3 == 1; });
    host::PropertyBlock red;
    red.SetColor("_Color", {0.8f, 0.05f, 0.05f, 1});
    paddock.cars[2]->Find("BuiltBody/BootLid")->GetComponent<host::MeshRenderer>()->SetPropertyBlock(red);
    for (host::Node* car : {paddock.cars[5], paddock.cars[6]})
        for (host::MeshFilter* filter : car->GetComponentsInChildren<host::MeshFilter>())
            filter->MeshInstance();
    int multi = 0, instanced = 0;
    const engine::Image a = paddock.Draw(true, &multi, true);
    const engine::Image b = paddock.Draw(true, &instanced, false);
    const auto [worst, differing] = Difference(a, b);
    EXPECT_EQ(worst, 0) << differing << " channels differ";
    EXPECT_LT(multi * 3, instanced) << multi << " vs " << instanced;
}

TEST(BodyRender, OwnCopiesDrawAsTheirModelUntilChangedInPlaceOrResized) {
    // One renderer across frames. A car's own copy of its bonnet draws as the model's (the first
    // car's copy standing in for every car's bonnet) until it is dented; then as itself, and dented
    // again it is written over where it lies. Another car's door grows a flag twice: each time it
    // moves to the end of the pool, not over its neighbours.
    Paddock paddock(4, {6, 5, -9}, {0, 0.6f, 4}, 2);
    engine::RenderOptions o;
    o.width = kWidth;
    o.height = kHeight;
    std::string error;
    auto gl = engine::GlRenderer::Create(paddock.t.host, o, error);
    ASSERT_NE(gl, nullptr) << error;
    engine::Renderer& r = paddock.t.host.Install<engine::Renderer>(std::move(gl));
    paddock.t.host.SetRenderHook([&r] { r.Render(); });
    auto bonnet = paddock.cars[0]->Find("BuiltBody/Bonnet")->GetComponent<host::MeshFilter>()->MeshInstance();
    auto door = paddock.cars[1]->Find("BuiltBody/DoorFR")->GetComponent<host::MeshFilter>()->MeshInstance();
    paddock.t.Frame();
    engine::Image before;
    ASSERT_TRUE(r.ReadPixels(before));
    const auto change = [&](float lift) {
        for (host::Vector3& v : bonnet->vertices)
            v.y += lift;
        bonnet->MarkChanged();
        const Vector3 top = door->bounds.center + Vector3{0, 1.0f, 0};
        const int first = static_cast<int>(door->vertices.size());
        door->vertices.insert(door->vertices.end(),
                              {top, top + Vector3{0, 0, 1.5f}, top + Vector3{0, lift * 4, 0.75f}});
        door->normals.insert(door->normals.end(), 3, Vector3::Left());
        door->uv.insert(door->uv.end(), 3, host::Vector2{0, 0});
        door->triangles.insert(door->triangles.end(),
                               {first, first + 1, first + 2, first, first + 2, first + 1});
        door->RecalculateBounds();
        door->MarkChanged();
        paddock.t.Frame();
    };
    change(0.15f);
    change(0.15f);
    engine::Image kept;
    ASSERT_TRUE(r.ReadPixels(kept));
    for (bool multiDraw : {true, false}) {
        const engine::Image fresh = paddock.Draw(true, nullptr, multiDraw);
        const auto [worst, differing] = Difference(kept, fresh);
        EXPECT_EQ(worst, 0) << differing << " channels differ, multi-draw " << multiDraw;
    }
    // The dent shows where the bonnet is.
    const Vector3 at = paddock.camera->WorldToScreenPoint(
        paddock.cars[0]->Find("BuiltBody/Bonnet")->GetComponent<host::MeshRenderer>()->Bounds().center);
    int changed = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
            changed += !(before.Pixel(x, y) == kept.Pixel(x, y));
        }
    EXPECT_GT(changed, 100);
}

}  // namespace
