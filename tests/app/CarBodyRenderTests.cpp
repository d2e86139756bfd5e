// The shipped sedan and hatch on the proving ground, drawn with OpenGL from the default chase
// view: their wheels and glass show, and the lamps read as lit once they are switched on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "content/BodyLamp.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "feedback/LightObject.h"
#include "game/GameController.h"
#include "host/core/Node.h"
#include "host/input/Input.h"
#include "host/input/KeyCode.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "host/render/QualitySettings.h"
#include "vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;

constexpr int Width = 640;
constexpr int Height = 360;

class ChaseShot {
    app::Game game_;

public:
    host::Host& h;
    engine::Renderer* renderer = nullptr;
    Zorvan::CarController* car = nullptr;
    engine::Image image;

    ChaseShot() : game_(Options()), h(game_.Host()) {
        h.Statics<host::QualitySettings>().SetQualityLevel(0);
        engine::RenderOptions ro;
        ro.kind = engine::RendererKind::Gl;
        ro.width = Width;
        ro.height = Height;
        renderer = engine::InstallRenderer(h, ro);
        if (!renderer || !h.LoadSceneNow("proving_ground")) return;
        // A software renderer takes most of the test's time: only the frames looked at are drawn.
        h.SetRenderHook({});
        const auto controllers = h.FindComponents<Zorvan::GameController>();
        for (int i = 0; i < 60; ++i) {  // settled on its springs, the camera behind it
            Step();
            if (!car && !controllers.empty()) car = controllers.front()->PlayerCar1();
        }
    }

    // Wheels are posed only while a camera sees their car: frames not drawn say it is seen, or the
    // tyres would hang where the springs' target puts them rather than on the ground.
    void Step() {
        if (car)
            for (const auto& view : car->BaseViews)
                if (view) view->MarkVisibility(true);
        h.Frame(1.0f / 60);
    }
    void Draw() {
        Step();
        renderer->Render();
        renderer->ReadPixels(image);
    }
    // Pixels of columns [x0, x1) for which `pick` holds.
    int Count(const std::function<bool(const std::uint8_t*)>& pick, int x0 = 0, int x1 = Width) const {
        int n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = x0; x < x1; ++x)
                n += pick(image.At(x, y)) ? 1 : 0;
        return n;
    }

    // Every renderer of the car gets a flat colour of its kind: wheels (below the wheel colliders'
    // views) glow green, glass is see-through magenta, everything else is black and hides what it
    // covers, so a count of green or magenta pixels is what the camera sees of each.
    void PaintByPart() {
        for (host::MeshRenderer* r : car->GetNode().GetComponentsInChildren<host::MeshRenderer>()) {
            bool wheel = false;
            for (const host::Node* n = &r->GetNode(); n && n != &car->GetNode(); n = n->Parent())
                wheel = wheel || (n->Parent() && n->Parent()->Name() == "View");
            const host::Material* own = r->MaterialFor(0);
            const bool glass = own && own->Mode == host::RenderMode::Transparent;
            auto m = std::make_shared<host::Material>(host::Color(0, 0, 0, glass ? 0.6f : 1));
            m->Mode = glass ? host::RenderMode::Transparent : host::RenderMode::Opaque;
            m->Smoothness = 0;
            m->EmissionColor = wheel   ? host::Color(0, 1, 0, 1)
                               : glass ? host::Color(1, 0, 1, 1)
                                       : host::Color(0, 0, 0, 1);
            r->SetSharedMaterial(m);
        }
    }

    // Every lamp of the body switched on through its LightObject, and its fade let run.
    void SwitchLampsOn() {
        const auto lamps = car->GetNode().GetComponentsInChildren<content::BodyLamp>();
        ASSERT_FALSE(lamps.empty());
        for (content::BodyLamp* lamp : lamps) {
            auto* light = lamp->GetNode().GetComponent<Zorvan::LightObject>();
            ASSERT_NE(light, nullptr);
            light->Switch(true, true);
        }
        for (int i = 0; i < 30; ++i)
            Step();
    }

    static app::GameOptions Options() {
        app::GameOptions o;
        o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        return o;
    }
};

bool Green(const std::uint8_t* p) {
    return p[1] > 100 && p[0] < p[1] / 2 && p[2] < p[1] / 2;
}
bool Magenta(const std::uint8_t* p) {
    return p[0] > 110 && p[2] > 110 && p[1] < 60;
}
bool BrightRed(const std::uint8_t* p) {
    return p[0] > 220 && p[1] < 110 && p[2] < 110;
}

// Parked, the near chase camera sits 2.5 m up and 3.3 m behind the tail, dead behind: the glass
// shows, and both rear tyres show their lower halves and outer shoulders under the tucked-in
// lower body. Driving off into a right-hand turn the camera swings wide and shows the flank,
// wheels included.
TEST(CarBodyRender, TheChaseViewShowsTheSedansGlassAndWheelsParkedAndInATurn) {
    ChaseShot s;
    ASSERT_NE(s.renderer, nullptr) << "no OpenGL";
    ASSERT_NE(s.car, nullptr);
    ASSERT_EQ(s.car->VehicleName, "sedan");
    s.PaintByPart();
    s.Draw();
    const int glass = s.Count(Magenta);
    const int parkedLeft = s.Count(Green, 0, Width / 2), parkedRight = s.Count(Green, Width / 2, Width);
    auto* input = s.h.Service<host::Input>();
    ASSERT_NE(input, nullptr);
    input->SetKey(host::KeyCode::UpArrow, true);
    input->SetKey(host::KeyCode::RightArrow, true);
    int wheels = 0;
    for (int i = 0; i < 150; ++i) {
        if (i % 5 != 4) {
            s.Step();
            continue;
        }
        s.Draw();
        wheels = std::max(wheels, s.Count(Green));
    }
    std::printf(
        "chase view at %dx%d: %d glass and %d + %d wheel pixels parked, up to %d wheel pixels in the "
        "turn\n",
        Width, Height, glass, parkedLeft, parkedRight, wheels);
    EXPECT_GT(glass, 1200) << "glass pixels";
    EXPECT_GT(parkedLeft, 60) << "left rear tyre, parked";
    EXPECT_GT(parkedRight, 60) << "right rear tyre, parked";
    EXPECT_GT(wheels, 40) << "wheel pixels";
}

// The hatch, the proving ground's next car (N), parked and seen dead behind from the same camera
// once it has swung round to it: its rear tyres show too.
TEST(CarBodyRender, TheParkedChaseViewShowsTheHatchsRearTyres) {
    ChaseShot s;
    ASSERT_NE(s.renderer, nullptr) << "no OpenGL";
    ASSERT_NE(s.car, nullptr);
    auto* input = s.h.Service<host::Input>();
    ASSERT_NE(input, nullptr);
    const auto controllers = s.h.FindComponents<Zorvan::GameController>();
    ASSERT_FALSE(controllers.empty());
    for (int k = 0; k < 8 && controllers.front()->PlayerCar1()->VehicleName != "hatch"; ++k) {
        input->SetKey(host::KeyCode::N, true);
        s.Step();
        input->SetKey(host::KeyCode::N, false);
        s.Step();
    }
    s.car = controllers.front()->PlayerCar1();
    ASSERT_EQ(s.car->VehicleName, "hatch");
    for (int i = 0; i < 90; ++i)
        s.Step();
    s.PaintByPart();
    s.Draw();
    const int left = s.Count(Green, 0, Width / 2), right = s.Count(Green, Width / 2, Width);
    std::printf("hatch parked: %d + %d wheel pixels, %d glass\n", left, right, s.Count(Magenta));
    EXPECT_GT(left, 60) << "left rear tyre";
    EXPECT_GT(right, 60) << "right rear tyre";
}

TEST(CarBodyRender, LampsSwitchedOnReadAsLit) {
    ChaseShot s;
    ASSERT_NE(s.renderer, nullptr) << "no OpenGL";
    ASSERT_NE(s.car, nullptr);
    s.Draw();
    const int off = s.Count(BrightRed);
    s.SwitchLampsOn();
    s.Draw();
    const int on = s.Count(BrightRed);
    std::printf("bright red pixels: %d with the lamps off, %d on\n", off, on);
    EXPECT_GT(on, off + 160) << "the tail and brake lamps glow";
}

}  // namespace
