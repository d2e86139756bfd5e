// Built car bodies as the OpenGL renderer draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/BodyBuilder.h"
#include "content/BodyLamp.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "host/core/Node.h"
#include "host/core/Screen.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "support/TestHost.h"

namespace {

using host::Color;
using host::Vector3;

constexpr int kWidth = 400, kHeight = 240;

// Cars of two models in rows, glass and lamps included, on a ground slab under a low sun.
struct Paddock {
    test::TestHost t;
    host::Camera* camera = nullptr;
    std::vector<host::Node*> cars;

    explicit Paddock(int count, const Vector3& eye = {6, 5, -9}, const Vector3& at = {0, 0.6f, 4}) {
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
        for (int i = 0; i < count; ++i) {
            content::BodyParams params;
            params.Style = i % 2 ? content::BodyStyle::Hatchback : content::BodyStyle::Saloon;
            host::Node& car = t.host.CreateNode("car" + std::to_string(i));
            car.SetPosition({i % 2 ? 1.3f : -1.3f, 0, static_cast<float>(i / 2) * 6});
            content::InstantiateBody(t.host, *t.host.Statics<content::BodyCache>().Get(params), car);
            cars.push_back(&car);
        }
    }

    engine::Image Draw(bool instancing, int* drawCalls = nullptr) {
        engine::RenderOptions o;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        auto gl = engine::GlRenderer::Create(t.host, o, error);
        EXPECT_NE(gl, nullptr) << error;
        if (!gl) return {};
        gl->SetInstancing(instancing);
        engine::Renderer& r = t.host.Install<engine::Renderer>(std::move(gl));
        t.host.SetRenderHook([&r] { r.Render(); });
        t.Frame();
        engine::Image image;
        EXPECT_TRUE(r.ReadPixels(image));
        if (drawCalls) *drawCalls = r.Stats().drawCalls;
        return image;
    }
};

float Luma(const Color& c) {
    return c.Grayscale() * 255;
}

TEST(BodyRender, InstancedDrawingGivesThePictureOfOneDrawPerObject) {
    Paddock paddock(6);
    int batched = 0, single = 0;
    const engine::Image a = paddock.Draw(true, &batched);
    const engine::Image b = paddock.Draw(false, &single);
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

}  // namespace
