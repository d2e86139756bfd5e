/*
 * Renders small scenes with the OpenGL renderer and compares single pixels with colours worked out
 * by hand from the lights and materials. The usual path is to build a scene in a TestHost, install
 * a GlRenderer, call its Render from the host's render hook, run one or more frames and read the
 * image back. World points are projected through the camera to find the pixel to look at, so the
 * geometry and the sample points depend on each other: moving an object or the camera can put a
 * sample on something else. Further tests cover GL handle ownership, the ES dialect, screenshots
 * and the play window.
 */
#include "engine/render/GlRenderer.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeindex>

#include "engine/render/GlContext.h"
#include "engine/render/GlObjects.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/RenderTestScene.h"
#include "host/core/Application.h"
#include "host/core/Screen.h"
#include "host/reflect/Resources.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/QualitySettings.h"
#include "host/render/RenderSettings.h"
#include "host/render/Terrain.h"
#include "host/render/Texture.h"
#include "host/render/TrailRenderer.h"

namespace {

using host::Color;
using host::Vector3;
using rendertest::AddCamera;
using rendertest::AddMesh;
using rendertest::Cube;
using rendertest::Plain;

// Used for both the host's Screen and the renderer in the Scene tests, so projected points are
// pixel positions in the image.
constexpr int kWidth = 480, kHeight = 320;

// Channel by channel within `tolerance` (0..255).
testing::AssertionResult CloseTo(const Color& got, const Color& want, float tolerance) {
    // The largest difference of the three colour channels counts and alpha is ignored. For
    // example, 0.50 against 0.45 is off by 12.75 and fails a tolerance of 12.
    const float d =
        std::max({std::fabs(got.r - want.r), std::fabs(got.g - want.g), std::fabs(got.b - want.b)}) * 255;
    if (d <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "got (" << got.r * 255 << ", " << got.g * 255 << ", " << got.b * 255 << "), want ("
           << want.r * 255 << ", " << want.g * 255 << ", " << want.b * 255 << "), off by " << d;
}

float Luma(const Color& c) {
    return c.Grayscale() * 255;
}

// A lit box casting a shadow on a four-layer terrain, a glowing lamp with its point light, a
// particle and a trail, under a low sun.
struct Scene {
    // Owns every node and component that the raw pointers below refer to, so they are valid as
    // long as the Scene is.
    test::TestHost t;
    host::Camera* camera = nullptr;
    host::Light* sun = nullptr;
    host::Node* trailNode = nullptr;
    host::Terrain* terrain = nullptr;
    // Sun shining towards -x, down and a little towards +z; white, intensity 1.
    const Vector3 sunTravel = Vector3{-1, -0.6f, 0.2f}.Normalized();
    // Grey, so the expectations can use ambient.r as the factor for all three channels.
    const Color ambient{0.3f, 0.3f, 0.3f, 1};
    const Color layers[4] = {
        {0.3f, 0.6f, 0.3f, 1}, {0.8f, 0.7f, 0.4f, 1}, {0.3f, 0.4f, 0.8f, 1}, {0.7f, 0.2f, 0.2f, 1}};
    const Color emission{1, 0.55f, 0.1f, 1};

    Scene() {
        t.host.Statics<host::Screen>().SetSize(kWidth, kHeight);
        host::Node& env = t.host.CreateNode("environment");
        auto* settings = env.AddComponent<host::RenderSettings>();
        // Sky and ground get the same colour, which makes the ambient light the same whichever way
        // a surface faces.
        settings->AmbientSkyColor = ambient;
        settings->AmbientGroundColor = ambient;
        settings->AmbientIntensity = 1;

        camera = &AddCamera(t, {0, 5, -9}, {0, 0.5f, 3});

        host::Node& sunNode = t.host.CreateNode("sun");
        sunNode.SetForward(sunTravel);
        sun = sunNode.AddComponent<host::Light>();
        sun->Type = host::LightType::Directional;
        sun->Shadows = host::LightShadows::Soft;

        host::MeshRenderer& box = AddMesh(t, "box", Cube(2), Plain({0.7f, 0.7f, 0.7f, 1}), {0, 1, 4});
        // Turned by 45 degrees, the box shows the camera two faces, with normals (0.707, 0,
        // -0.707) and (-0.707, 0, -0.707): one towards the sun and one away from it.
        box.GetNode().SetEulerAngles({0, 45, 0});

        host::Node& ground = t.host.CreateNode("terrain");
        // With a size of 30 the terrain covers x from -15 to 15 and z from -6 to 24. All heights
        // are zero, so its surface is the plane y = 0.
        ground.SetPosition({-15, 0, -6});
        terrain = ground.AddComponent<host::Terrain>();
        terrain->Size = {30, 1, 30};
        terrain->SetHeights(17, std::vector<float>(17 * 17, 0.0f));
        for (const Color& c : layers)
            terrain->Layers.push_back({"", c, {}, {10, 10}});
        // 3.75 m cells: layer 0 for x < 0, layer 1 for 0 < x < 7.5, layer 2 beyond; layer 3 for z > 16.5.
        std::vector<float> w(8 * 8 * 4, 0.0f);
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x) {
                // Each cell gives its whole weight to one layer, four weights per cell. Cell x =
                // 5, z = 2 belongs to layer 1, so index (2 * 8 + 5) * 4 + 1 = 85 is set.
                const int layer = z >= 6 ? 3 : x < 4 ? 0 : x < 6 ? 1 : 2;
                w[static_cast<std::size_t>((z * 8 + x) * 4 + layer)] = 1;
            }
        terrain->SetAlphamap(8, w);

        auto lampMaterial = Plain(Color::Black());
        lampMaterial->EmissionColor = emission;
        AddMesh(t, "lamp", Cube(0.8f), lampMaterial, {-8, 0.4f, 10}).CastShadows = false;
        // The same material glowing green through a property block.
        host::PropertyBlock green;
        // The block belongs to this one renderer. The orange lamp shares the material and must
        // keep the material's own emission.
        green.SetColor("_EmissionColor", {0.2f, 1, 0.3f, 1});
        AddMesh(t, "green lamp", Cube(0.8f), lampMaterial, {-11, 0.4f, 10}).SetPropertyBlock(green);
        host::Node& bulb = t.host.CreateNode("bulb");
        bulb.SetPosition({-8, 1, 10});
        auto* point = bulb.AddComponent<host::Light>();
        point->Type = host::LightType::Point;
        point->Color = {1, 0.6f, 0.2f, 1};
        point->Intensity = 4;
        // The ground at (-8, 0, 8.5) is about 1.8 from the bulb and gets its light; the ground at
        // (-8, 0, 2) is about 8.1 away and must get none.
        point->Range = 5;

        host::Node& fx = t.host.CreateNode("sparks");
        auto* emitter = fx.AddComponent<host::ParticleEmitter>();
        host::EmitParams p;
        p.position = {3, 3.5f, 8};
        p.startSize = 1.6f;
        // Far longer than the half second or so that Run simulates, so the particle is still there
        // in the last frame. The trail's Time below is long for the same reason.
        p.startLifetime = 100;
        p.startColor = {1, 0, 1, 1};
        emitter->Emit(p);

        trailNode = &t.host.CreateNode("trail");
        trailNode->SetPosition({-4, 3.5f, 2});
        auto* trail = trailNode->AddComponent<host::TrailRenderer>();
        trail->Time = 100;
        trail->StartWidth = trail->EndWidth = 0.5f;
        trail->StartColor = trail->EndColor = {0, 1, 1, 1};
    }

    // 31 frames, the trail's node sweeping from x = -4 to -1.
    void Run() {
        for (int i = 0; i <= 30; ++i) {
            // The node passes x = -2.5 at i = 15, so the middle of the trail lies where the test
            // samples it.
            trailNode->SetPosition({-4 + 3.0f * static_cast<float>(i) / 30.0f, 3.5f, 2});
            t.host.Frame(1.0f / 60.0f);
        }
    }

    // Gives the pixel nearest to the projected point, with y counted from the bottom. It reads
    // whatever is drawn there, so the point must not be hidden behind something else.
    Color At(const engine::Image& image, const Vector3& world) const {
        const Vector3 s = camera->WorldToScreenPoint(world);
        return image.Pixel(static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
    }
    // What a flat, unshadowed patch of one layer reflects: ambient plus the sun.
    Color LitGround(int layer) const {
        // The ground's normal is straight up, so the cosine is just the negated y of the sun's
        // direction: 0.6 / sqrt(1.4), about 0.507. Layer 1 with red 0.8 thus reflects 0.8 * (0.3 +
        // 0.507), about 0.65.
        const float ndl = Vector3::Up().y * -sunTravel.y;
        return layers[layer] * (ambient.r + ndl);
    }
};

std::unique_ptr<engine::GlRenderer> MakeGl(test::TestHost& t, bool es = false) {
    engine::RenderOptions o;
    o.width = kWidth;
    o.height = kHeight;
    std::string error;
    auto gl = engine::GlRenderer::Create(t.host, o, error, es);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros work only in functions that
    // return void. On failure the caller gets a null pointer along with the message.
    EXPECT_NE(gl, nullptr) << error;
    return gl;
}

engine::Image RenderScene(Scene& s, bool es = false) {
    engine::Renderer& r = s.t.host.Install<engine::Renderer>(MakeGl(s.t, es));
    // The hook keeps a reference to the renderer, which the host owns from the line above, so it
    // has to be installed first.
    s.t.host.SetRenderHook([&r] { r.Render(); });
    s.Run();
    engine::Image image;
    EXPECT_TRUE(r.ReadPixels(image));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(s.t.Errors().empty()) << s.t.Errors().front();
    return image;
}

// The current quality level without bloom, so emissive colours read exactly.
void WithoutBloom(host::Host& host) {
    auto& q = host.Statics<host::QualitySettings>();
    std::vector<host::QualityLevel> levels = q.Levels();
    for (host::QualityLevel& l : levels)
        l.Bloom = false;
    // Passing the current level back keeps the selection, so only the bloom flag differs
    // afterwards.
    q.SetLevels(levels, q.GetQualityLevel());
}

TEST(GlRender, TheSceneLooksAsLit) {
    Scene s;
    WithoutBloom(s.t.host);
    const engine::Image image = RenderScene(s);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Setting the variable to a path saves the picture for a look by eye. A failed write does not
    // affect the test.
    if (const char* dump = std::getenv("ZORVAN_RENDER_DUMP")) {
        std::string error;
        engine::WritePng(image, dump, error);
    }

    // The box: the face turned to the sun is much brighter than the one turned away.
    const Vector3 boxCenter{0, 1, 4};
    // The box has sides of 2, so a face's centre is one unit from the box's centre along its
    // normal.
    const Color lit = s.At(image, boxCenter + Vector3{0.707f, 0, -0.707f});
    const Color dark = s.At(image, boxCenter + Vector3{-0.707f, 0, -0.707f});
    const Color grey{0.7f, 0.7f, 0.7f, 1};
    // About 0.717 for the lit face, which gives 0.7 * (0.3 + 0.717) = 0.71, or some 182 of 255.
    // The other face has a negative cosine, so the sun adds nothing and ambient leaves 0.21, or
    // about 54.
    const float ndl = host::Dot(Vector3{0.707f, 0, -0.707f}, -s.sunTravel);
    EXPECT_GT(Luma(lit) - Luma(dark), 80) << Luma(lit) << " vs " << Luma(dark);
    EXPECT_TRUE(CloseTo(lit, grey * (s.ambient.r + ndl), 12));
    EXPECT_TRUE(CloseTo(dark, grey * s.ambient.r, 12));

    // Terrain: each layer's colour under ambient light and the sun.
    EXPECT_TRUE(CloseTo(s.At(image, {3.75f, 0, 0}), s.LitGround(1), 12));
    EXPECT_TRUE(CloseTo(s.At(image, {11.25f, 0, 4}), s.LitGround(2), 12));
    EXPECT_TRUE(CloseTo(s.At(image, {-4, 0, 2}), s.LitGround(0), 12));
    EXPECT_TRUE(CloseTo(s.At(image, {6, 0, 20}), s.LitGround(3), 12));
    // The box's shadow darkens the ground towards -x to ambient alone.
    EXPECT_TRUE(CloseTo(s.At(image, {-2.3f, 0, 4.5f}), s.layers[0] * s.ambient.r, 14));
    // The same ray started at z = 0.5 passes x = 0 near z = 0, well clear of the box, so this
    // ground is in full sun.
    EXPECT_TRUE(CloseTo(s.At(image, {-2.3f, 0, 0.5f}), s.LitGround(0), 12));

    // The lamp glows in its own colour and its light warms the ground beside it.
    EXPECT_TRUE(CloseTo(s.At(image, {-8, 0.4f, 9.59f}), s.emission, 12));
    EXPECT_TRUE(CloseTo(s.At(image, {-11, 0.4f, 9.59f}), {0.2f, 1, 0.3f}, 12));
    const Color nearLamp = s.At(image, {-8, 0, 8.5f});
    const Color farFromLamp = s.At(image, {-8, 0, 2});
    EXPECT_TRUE(CloseTo(farFromLamp, s.LitGround(0), 12));
    EXPECT_GT((nearLamp.r - farFromLamp.r) * 255, 25);
    // Layer 0 reflects red and blue equally, so the extra light shows the lamp's own tint, which
    // has five times as much red as blue.
    EXPECT_GT(nearLamp.r - farFromLamp.r, nearLamp.b - farFromLamp.b);

    // The particle and the trail in their colours; the sky bluer at the top than at the horizon.
    EXPECT_TRUE(CloseTo(s.At(image, {3, 3.5f, 8}), {1, 0, 1}, 16));
    EXPECT_TRUE(CloseTo(s.At(image, {-2.5f, 3.5f, 2}), {0, 1, 1}, 16));
    // The trail is 0.5 wide around y = 3.5, so one unit higher there must be no cyan. The wide
    // tolerance makes this ask for a clearly different colour.
    EXPECT_FALSE(CloseTo(s.At(image, {-2.5f, 4.5f, 2}), {0, 1, 1}, 60));
    // Row 0 is the bottom of the image, so this is the top row.
    const Color top = image.Pixel(kWidth / 2, kHeight - 1);
    EXPECT_GT(top.b, top.r + 0.2f);
}

// Serves in-memory textures by key, for layers that name one.
class TextureResources final : public host::Resources {
public:
    explicit TextureResources(host::Host& host) : host::Resources(host) {}
    bool HasTemplate(std::string_view) const override { return false; }
    host::Node* InstantiateTemplate(std::string_view, host::Node*, const host::Vector3*,
                                    const host::Quaternion*) override {
        return nullptr;
    }
    const std::vector<std::string>& SceneNames() const override { return scenes_; }

protected:
    // Nothing is loaded from here: the textures come from the provider the test registers.
    std::shared_ptr<void> LoadData(std::type_index, std::string_view) override { return nullptr; }

private:
    std::vector<std::string> scenes_;
};

// Layers 1 and 2 are textured, uploaded in the same frame: each shows its own texture.
TEST(GlRender, EachTerrainLayerShowsItsOwnTexture) {
    Scene s;
    auto& resources = s.t.host.Install<host::Resources>(std::make_unique<TextureResources>(s.t.host));
    resources.SetProvider<host::Texture>([&s](std::string_view key) {
        const int layer = key == "layer1" ? 1 : 2;
        // Each texture is filled with the colour its layer would otherwise have, so the same
        // LitGround values hold.
        return std::make_shared<host::Texture>(2, 2, s.layers[layer]);
    });
    for (int layer : {1, 2}) {
        host::TerrainLayer& l = s.terrain->Layers[static_cast<std::size_t>(layer)];
        // With a white tint the texture alone gives the colour. If both layers showed the same
        // texture, one of the two samples below would fail.
        l.Color = Color::White();
        l.Texture = host::AssetRef<host::Texture>(layer == 1 ? "layer1" : "layer2");
    }
    // The first frame, the one that uploads them.
    engine::Renderer& r = s.t.host.Install<engine::Renderer>(MakeGl(s.t));
    s.t.host.SetRenderHook([&r] { r.Render(); });
    s.t.host.Frame(1.0f / 60.0f);
    engine::Image image;
    ASSERT_TRUE(r.ReadPixels(image));
    EXPECT_TRUE(CloseTo(s.At(image, {3.75f, 0, 0}), s.LitGround(1), 12));
    EXPECT_TRUE(CloseTo(s.At(image, {11.25f, 0, 4}), s.LitGround(2), 12));
    EXPECT_TRUE(CloseTo(s.At(image, {-4, 0, 2}), s.LitGround(0), 12));
}

TEST(GlRender, EveryQualityLevelButLowHasShadows) {
    for (int level = 0; level < 4; ++level) {
        Scene s;
        // Set before RenderScene creates the renderer. A fresh Scene per level keeps the runs
        // apart.
        s.t.host.Statics<host::QualitySettings>().SetQualityLevel(level);
        SCOPED_TRACE(s.t.host.Statics<host::QualitySettings>().Current().Name);
        const engine::Image image = RenderScene(s);
        // The point in the box's shadow from the first test: it reads as sunlit ground when no
        // shadows are drawn.
        const Color ground = s.At(image, {-2.3f, 0, 4.5f});
        if (level == 0) {
            EXPECT_TRUE(CloseTo(ground, s.LitGround(0), 12));
            EXPECT_EQ(s.t.host.Service<engine::Renderer>()->Stats().shadowCasters, 0);
        } else {
            EXPECT_TRUE(CloseTo(ground, s.layers[0] * s.ambient.r, 14));
        }
    }
}

// Emission-only materials (black, unlit by anything) in front of a black background, so every
// pixel is a known mix.
std::shared_ptr<host::Material> Glowing(const Color& emission, float alpha = 1) {
    auto m = Plain({0, 0, 0, alpha});
    m->EmissionColor = emission;
    // Alpha blends only in the transparent mode, so opaque glowing materials keep their default
    // mode.
    if (alpha < 1) m->Mode = host::RenderMode::Transparent;
    return m;
}

TEST(GlRender, GlassIsDrawnOverWhatIsBehindItFarToNear) {
    test::TestHost t;
    // The lowest level has no bloom, which would spread the glow and spoil the exact mix.
    t.host.Statics<host::QualitySettings>().SetQualityLevel(0);
    engine::Renderer& r = t.host.Install<engine::Renderer>(MakeGl(t));
    t.host.SetRenderHook([&r] { r.Render(); });
    host::Camera& cam = AddCamera(t, {0, 0, -6}, {0, 0, 0});
    cam.ClearFlags = host::CameraClearFlags::SolidColor;
    cam.BackgroundColor = Color::Black();
    const Color grey{0.5f, 0.5f, 0.5f, 1}, red = Color::Red(), blue = Color::Blue();
    // The near pane first in the scene, the opaque body last: drawing in scene order gets both wrong.
    auto pane = [&](const char* name, const Color& c, float z) {
        // Scaled to 0.04 thick, each cube becomes a flat pane facing the camera.
        AddMesh(t, name, Cube(2), Glowing(c, 0.5f), {0, 0, z}).GetNode().SetLocalScale({1, 1, 0.02f});
    };
    pane("near", red, -1);
    pane("far", blue, 0);
    AddMesh(t, "body", Cube(2), Glowing(grey), {0, 0, 2});
    t.Frame();
    engine::Image image;
    ASSERT_TRUE(r.ReadPixels(image));
    const Vector3 p = cam.WorldToScreenPoint({0, 0, 0});
    const Color got = image.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    // The far pane over the body gives (0.25, 0.25, 0.75), and the near pane over that gives
    // (0.625, 0.125, 0.375). Blending the near pane first would end in (0.375, 0.125, 0.625), far
    // outside the tolerance.
    const Color behindFar = blue * 0.5f + grey * 0.5f;
    EXPECT_TRUE(CloseTo(got, red * 0.5f + behindFar * 0.5f, 3));
}

TEST(GlRender, EmissionGlowsBeyondItsEdgesWhereTheQualityAllowsBloom) {
    const Color orange{1, 0.5f, 0.1f, 1};
    Color inside[2], beside[2];
    for (int level : {0, 2}) {
        test::TestHost t;
        t.host.Statics<host::QualitySettings>().SetQualityLevel(level);
        engine::Renderer& r = t.host.Install<engine::Renderer>(MakeGl(t));
        t.host.SetRenderHook([&r] { r.Render(); });
        host::Camera& cam = AddCamera(t, {0, 0, -6}, {0, 0, 0});
        cam.ClearFlags = host::CameraClearFlags::SolidColor;
        cam.BackgroundColor = Color::Black();
        AddMesh(t, "lamp", Cube(1), Glowing(orange), {0, 0, 0});
        t.Frame();
        engine::Image image;
        ASSERT_TRUE(r.ReadPixels(image));
        // The front face of the unit cube is at z = -0.5, so its right edge as seen on screen is
        // at x = 0.5 there.
        const Vector3 c = cam.WorldToScreenPoint({0, 0, -0.5f}),
                      edge = cam.WorldToScreenPoint({0.5f, 0, -0.5f});
        // Levels 0 and 2 go to slots 0 and 1.
        inside[level / 2] = image.Pixel(static_cast<int>(c.x), static_cast<int>(c.y));
        // Six pixels to the right of the edge is background, so light found here can only be glow.
        beside[level / 2] = image.Pixel(static_cast<int>(edge.x) + 6, static_cast<int>(c.y));
    }
    // Low: the lamp in its own colour, nothing around it.
    EXPECT_TRUE(CloseTo(inside[0], orange, 2));
    EXPECT_TRUE(CloseTo(beside[0], Color::Black(), 2));
    // High: a halo in the lamp's hue beside it, and the lamp itself no darker.
    EXPECT_GT(beside[1].r * 255, 20);
    // The lamp has ten times as much red as blue. Asking for three times leaves room for the
    // falloff but still rejects a grey halo.
    EXPECT_GT(beside[1].r, beside[1].b * 3);
    EXPECT_GE(Luma(inside[1]), Luma(inside[0]) - 1);
}

// A lacquered slab seen at a grazing angle mirrors the sky; the same slab without the coat does not.
TEST(GlRender, ClearCoatMirrorsTheSkyAtGrazingAngles) {
    test::TestHost t;
    engine::Renderer& r = t.host.Install<engine::Renderer>(MakeGl(t));
    t.host.SetRenderHook([&r] { r.Render(); });
    host::Camera& cam = AddCamera(t, {0, 1, -8}, {0, 0, 10});
    for (int coat = 0; coat < 2; ++coat) {
        auto paint = Plain({0.1f, 0.02f, 0.02f, 1}, 0.8f);
        paint->ClearCoat = static_cast<float>(coat);
        // Both slabs are in one picture, so camera, light and sky are the same. They are 4 wide
        // around x = -2.5 and 2.5 and do not overlap, and their tops are at y = 0.
        AddMesh(t, coat ? "coated" : "plain", Cube(1), paint, {coat ? 2.5f : -2.5f, -0.01f, 10})
            .GetNode()
            .SetLocalScale({4, 0.02f, 30});
    }
    t.Frame();
    engine::Image image;
    ASSERT_TRUE(r.ReadPixels(image));
    Color slab[2];
    for (int coat = 0; coat < 2; ++coat) {
        // Seen from one unit above and 20 units in front, the surface is met at only about 3
        // degrees, where a coat reflects most.
        const Vector3 p = cam.WorldToScreenPoint({coat ? 2.5f : -2.5f, 0, 12});
        slab[coat] = image.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    EXPECT_GT(Luma(slab[1]) - Luma(slab[0]), 60) << Luma(slab[1]) << " vs " << Luma(slab[0]);
    EXPECT_GT(slab[1].b, slab[1].r);  // the sky's blue, not the paint's red
}

TEST(GlRender, OpenGlEsDrawsTheSameFrame) {
    // Every program builds in both dialects...
    {
        std::string error;
        // The braces destroy this context before RenderScene creates its own.
        auto es = engine::GlContext::Create({64, 64, false, true}, error);
        ASSERT_NE(es, nullptr) << error;
        EXPECT_EQ(engine::CheckShaders(engine::ShaderDialect::Es300), std::vector<std::string>{});
    }
    // ... and draws the same picture.
    Scene core, es;
    const engine::Image a = RenderScene(core);
    const engine::Image b = RenderScene(es, true);
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(a.pixels[i] - b.pixels[i]);
    // The mean difference per stored value must stay below half a step of 255, which allows
    // scattered rounding differences but not a missing object.
    EXPECT_LT(sum / static_cast<double>(a.pixels.size()), 0.5);
}

TEST(GlRender, ObjectHandlesDeleteTheirNameOnceWhereverItMoves) {
    std::string error;
    // Declared before the buffer handles, so it is destroyed after them: deleting a GL name needs
    // a live context.
    auto context = engine::GlContext::Create({16, 16, false, false}, error);
    ASSERT_NE(context, nullptr) << error;
    GLuint name = 0;
    {
        engine::GlTexture texture = engine::GlTexture::Make();
        name = texture.Id();
        glBindTexture(GL_TEXTURE_2D, name);  // a name is a texture once bound
        ASSERT_TRUE(glIsTexture(name));
        engine::GlTexture moved = std::move(texture);
        // Reading the moved-from handle is the point here: it must be empty, or two owners would
        // delete the same name.
        EXPECT_FALSE(texture);
        EXPECT_EQ(moved.Id(), name);
        engine::GlTexture assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(glIsTexture(name)) << "moving hands the name on without deleting it";
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    EXPECT_FALSE(glIsTexture(name)) << "the last owner deleted it";

    engine::GlBuffer a = engine::GlBuffer::Make(), b = engine::GlBuffer::Make();
    const GLuint first = a.Id();
    // A generated name counts as a buffer for glIsBuffer only after its first bind. Without this
    // the check at the end would pass even if nothing had been deleted.
    glBindBuffer(GL_ARRAY_BUFFER, first);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    a = std::move(b);  // the old name goes at once
    EXPECT_FALSE(glIsBuffer(first));
}

TEST(GlRender, VisibilityMatchesTheNullRenderer) {
    test::TestHost t;
    t.host.Statics<host::Screen>().SetSize(320, 240);
    engine::RenderOptions o;
    o.kind = engine::RendererKind::Gl;
    o.width = 320;
    o.height = 240;
    engine::Renderer* r = engine::InstallRenderer(t.host, o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Name(), "opengl");
    // The helper is the common yardstick for visibility, so the expectations live there and not in
    // this test.
    rendertest::ExpectVisibility(t, *r);
}

TEST(GlRender, ChangedMeshesAreUploadedAgainAndTheOverlayIsOnTop) {
    test::TestHost t;
    engine::Renderer& r = t.host.Install<engine::Renderer>(MakeGl(t));
    t.host.SetRenderHook([&r] { r.Render(); });
    host::Camera& cam = AddCamera(t, {0, 0, -5}, {0, 0, 0});
    cam.ClearFlags = host::CameraClearFlags::SolidColor;
    cam.BackgroundColor = Color::Black();
    auto quad = std::make_shared<host::Mesh>();
    // Spans x from -3 to -1 and is sampled at its middle, -2. Shifted by 4 it spans 1 to 3, with
    // its middle at 2.
    quad->vertices = {{-3, -1, 0}, {-3, 1, 0}, {-1, 1, 0}, {-1, -1, 0}};
    quad->triangles = {0, 1, 2, 0, 2, 3};
    quad->RecalculateNormals();
    quad->RecalculateBounds();
    auto white = Plain(Color::Black());
    white->EmissionColor = Color::White();
    AddMesh(t, "quad", quad, white, {0, 0, 0});
    auto atlas = std::make_shared<host::Texture>(2, 2, Color::Red());
    atlas->SetPixel(1, 1, Color::Green());
    // Point filtering keeps the four texels as hard blocks, so a sample gives one texel's exact
    // colour.
    atlas->filter = host::Texture::Filter::Point;
    // The callback holds atlas by reference and runs while frames are drawn, so atlas must live
    // until the last of them.
    r.SetOverlay([&](engine::Batch2D& b) {
        b.SetTexture(atlas);
        b.Quad({10, 10, 40, 40}, Color::White());
    });
    t.Frame();
    engine::Image before;
    ASSERT_TRUE(r.ReadPixels(before));
    for (auto& v : quad->vertices)
        v.x += 4;  // slides from the left half to the right
    // The vertices are edited in place behind the renderer's back, and this tells it that its copy
    // is out of date. The bounds are renewed as well, since the old ones no longer surround the
    // quad.
    quad->MarkChanged();
    quad->RecalculateBounds();
    t.Frame();
    engine::Image after;
    ASSERT_TRUE(r.ReadPixels(after));
    const Vector3 left = cam.WorldToScreenPoint({-2, 0, 0}), right = cam.WorldToScreenPoint({2, 0, 0});
    auto px = [](const engine::Image& i, const Vector3& p) {
        return i.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    EXPECT_TRUE(CloseTo(px(before, left), Color::White(), 2));
    EXPECT_TRUE(CloseTo(px(before, right), Color::Black(), 2));
    EXPECT_TRUE(CloseTo(px(after, left), Color::Black(), 2));
    EXPECT_TRUE(CloseTo(px(after, right), Color::White(), 2));
    // One upload when the quad is first drawn and one after the change.
    EXPECT_EQ(r.Stats().meshUploads, 2u);
    // The overlay texture's bottom-left texel is at the quad's bottom-left, its top-right green.
    EXPECT_TRUE(CloseTo(after.Pixel(15, 15), Color::Red(), 2));
    // The overlay quad covers pixels 10 to 50, 20 per texel, so 15 falls in the first texel and 45
    // in the second, both across and up.
    EXPECT_TRUE(CloseTo(after.Pixel(45, 45), Color::Green(), 2));
}

// Two quads in one plane: depth ties, so the one drawn last shows. That must be the last in the
// scene, whatever the addresses of their materials (which change from run to run).
TEST(GlRender, DepthTiesResolveInSceneOrderNotByAddress) {
    for (const bool firstHasLowerAddress : {true, false}) {
        SCOPED_TRACE(firstHasLowerAddress);
        test::TestHost t;
        engine::Renderer& r = t.host.Install<engine::Renderer>(MakeGl(t));
        t.host.SetRenderHook([&r] { r.Render(); });
        host::Camera& cam = AddCamera(t, {0, 0, -5}, {0, 0, 0});
        cam.ClearFlags = host::CameraClearFlags::SolidColor;
        cam.BackgroundColor = Color::Black();
        auto quad = std::make_shared<host::Mesh>();
        quad->vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
        quad->triangles = {0, 1, 2, 0, 2, 3};
        quad->RecalculateNormals();
        quad->RecalculateBounds();
        // One allocation, two materials: their address order is known.
        auto pair = std::make_shared<std::array<host::Material, 2>>();
        for (host::Material& m : *pair) {
            m.Color = Color::Black();
        }
        (*pair)[0].EmissionColor = Color::Red();
        (*pair)[1].EmissionColor = Color::Green();
        // These pointers share ownership of the whole array but point at one element each. Array
        // elements lie in order, so low really has the lower address.
        std::shared_ptr<host::Material> low(pair, &(*pair)[0]), high(pair, &(*pair)[1]);
        const auto first = firstHasLowerAddress ? low : high, second = firstHasLowerAddress ? high : low;
        AddMesh(t, "first", quad, first, {0, 0, 0});
        AddMesh(t, "second", quad, second, {0, 0, 0});
        t.Frame();
        engine::Image image;
        ASSERT_TRUE(r.ReadPixels(image));
        const Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
        // The second object's colour is expected in both rounds. A renderer that sorted equal
        // depths by material address would fail one of them.
        EXPECT_TRUE(CloseTo(image.Pixel(static_cast<int>(centre.x), static_cast<int>(centre.y)),
                            second->EmissionColor, 2));
    }
}

TEST(GlRender, ScreenshotWritesThePng) {
    Scene s;
    test::TempAssets dir;
    engine::ScreenshotOptions o;
    o.frames = 3;
    o.width = 160;
    o.height = 90;
    o.out = dir.Root() / "shot.png";
    testing::internal::CaptureStdout();
    // Zero means success. The size and frame count are also reported on standard output, which is
    // captured around this call.
    ASSERT_EQ(engine::Screenshot(s.t.host, o), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("160x90 after 3 frames"), std::string::npos);
    int w = 0, h = 0, n = 0;
    stbi_uc* png = stbi_load(o.out.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr);
    engine::Image image;
    // The renderer stays installed after the screenshot, so its last frame can be compared with
    // the file.
    ASSERT_TRUE(s.t.host.Service<engine::Renderer>()->ReadPixels(image));
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 90);
    // Files list the top row first.
    EXPECT_EQ(0, std::memcmp(png, image.At(0, h - 1), 160 * 4));
    stbi_image_free(png);

    o.frames = 0;
    testing::internal::CaptureStderr();
    // With no frames there is nothing to save, so the call reports on standard error and returns
    // 2.
    EXPECT_EQ(engine::Screenshot(s.t.host, o), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("zorvan screenshot:"), std::string::npos);
}

}  // namespace

namespace {

// Needs a display (run under Xvfb to cover it); CI without one skips it.
TEST(GlRender, PlayDrawsIntoAWindowUntilAskedToQuit) {
    if (!engine::HasDisplay()) GTEST_SKIP() << "no display";
    Scene s;
    s.t.host.Statics<host::Application>().SetTargetFrameRate(120);
    engine::PlayOptions o;
    o.width = 320;
    o.height = 200;
    int frames = 0;
    // Returns false five times and true on the sixth call, which gives five frames, as it is asked
    // once before each.
    o.quitRequested = [&] { return ++frames > 5; };
    EXPECT_EQ(engine::Play(s.t.host, o), 0);
    EXPECT_EQ(s.t.host.GetTime().FrameCount(), 5);
    // The Scene had set the screen to 480 wide; Play replaces that with the window's size.
    EXPECT_EQ(s.t.host.Statics<host::Screen>().Width(), 320);
    engine::Image image;
    ASSERT_TRUE(s.t.host.Service<engine::Renderer>()->ReadPixels(image));
    EXPECT_EQ(image.width, 320);
    EXPECT_TRUE(s.t.Errors().empty());
}

}  // namespace
