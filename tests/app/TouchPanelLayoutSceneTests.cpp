// The shipped touch panel and touch HUD on real screens: phones and tablets at 16:9, 19.5:9 and
// 4:3, full and half resolution, modelled as 6-inch and 10-inch screens, a notch on the long
// phones. The rectangles are read as the layout placed them, in pixels, and measured in
// millimetres through the screen's density.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/Game.h"
#include "camera/CameraController.h"
#include "feedback/CarLighting.h"
#include "feedback/TurnsStates.h"
#include "game/GameController.h"
#include "game/PauseMenu.h"
#include "game/PlayerController.h"
#include "host/core/Node.h"
#include "host/core/Screen.h"
#include "host/input/Input.h"
#include "host/math/Quaternion.h"
#include "host/math/Rect.h"
#include "host/render/Camera.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiGraphic.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "hud/CarStateUI.h"
#include "input/TouchPanelStatus.h"
#include "input/touch/MobileButtonsPanel.h"
#include "input/touch/MobileUI.h"
#include "vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;
using host::Rect;
using host::Vector2;
using host::Vector3;

constexpr float Dt = 1.0f / 60;
constexpr float MinTarget = 9;     // mm, the least a finger hits reliably
constexpr float MinGap = 1;        // mm of glass between two controls
constexpr float RestartApart = 4;  // mm from RESTART to anything else

std::string Name(const host::UiButton* b) {
    return b->GetNode().Name();
}

// Millimetres of glass between two rectangles (0 when they touch or overlap).
float GapMm(const Rect& a, const Rect& b, float mmPerPixel) {
    const float dx = std::max({0.0f, b.XMin() - a.XMax(), a.XMin() - b.XMax()});
    const float dy = std::max({0.0f, b.YMin() - a.YMax(), a.YMin() - b.YMax()});
    return std::hypot(dx, dy) * mmPerPixel;
}

class TouchRun {
    app::Game game_;

public:
    host::Host& h;
    host::Input* input = nullptr;
    bool loaded = false;
    Zorvan::GameController* gc = nullptr;

    TouchRun() : game_(Options()), h(game_.Host()) {
        input = h.Service<host::Input>();
        loaded = h.LoadSceneNow("proving_ground");
        if (!loaded) return;
        const auto controllers = h.FindComponents<Zorvan::GameController>();
        gc = controllers.empty() ? nullptr : controllers.front();
        Frames(30);  // the player is built and the chase view has settled behind the parked car
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            h.Frame(Dt);
    }
    Zorvan::MobileUI* Panel() const { return Zorvan::MobileUI::Instance(h); }
    Zorvan::MobileButtonsPanel* Drawer() const {
        const auto drawers = h.FindComponents<Zorvan::MobileButtonsPanel>();
        return drawers.empty() ? nullptr : drawers.front();
    }
    Zorvan::PlayerController* Player() const {
        return gc ? dynamic_cast<Zorvan::PlayerController*>(gc->Player1()) : nullptr;
    }
    // Every control of the panel that can be seen now.
    std::vector<host::UiButton*> Controls() const {
        std::vector<host::UiButton*> out;
        for (host::UiButton* b : Panel()->GetNode().GetComponentsInChildren<host::UiButton>())
            out.push_back(b);
        for (const PauseMenu* pause : h.FindComponents<PauseMenu>())
            if (pause->PauseButton && pause->PauseButton->IsActiveAndEnabled())
                out.push_back(pause->PauseButton.Get());
        return out;
    }
    // The rectangles of the HUD: the cluster's and the damage diagram's boxes, and every gauge and
    // lamp in or around them, lit or not. A turned ring is left to its cluster's box, which holds
    // the ring while the ring's own turned square reaches past it.
    std::vector<std::pair<Rect, std::string>> Hud() const {
        std::vector<std::pair<Rect, std::string>> out;
        host::Node* hud = Player() ? Player()->GetNode().Find("CarStateUI") : nullptr;
        if (!hud) return out;
        for (host::UiRect* r : hud->GetComponentsInChildren<host::UiRect>()) {
            const host::Node& node = r->GetNode();
            const bool box = node.Name() == "Cluster" || node.Name() == "Damage";
            const bool drawn = node.GetComponent<host::UiGraphic>() != nullptr &&
                               host::Angle(node.LocalRotation(), host::Quaternion::Identity()) < 0.01f;
            if (box || drawn) out.emplace_back(r->ScreenRect(), node.Name());
        }
        return out;
    }
    // The box around the player's car as the chase camera shows it, in pixels.
    Rect CarBox() const {
        Zorvan::CarController* car = gc ? gc->PlayerCar1() : nullptr;
        host::Node* node = Player() ? Player()->GetNode().Find("CameraController") : nullptr;
        auto* rig = node ? node->GetComponent<Zorvan::CameraController>() : nullptr;
        if (!car || !rig || !rig->MainCamera) return {};
        const host::Bounds& b = car->Bounds;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner =
                b.center + Vector3{(i & 1 ? 0.5f : -0.5f) * b.Size().x, (i & 2 ? 0.5f : -0.5f) * b.Size().y,
                                   (i & 4 ? 0.5f : -0.5f) * b.Size().z};
            const Vector3 p = rig->MainCamera->WorldToScreenPoint(car->GetNode().TransformPoint(corner));
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return Rect::MinMaxRect(x0, y0, x1, y1);
    }
    int Errors() const { return game_.ErrorCount(); }

private:
    static app::GameOptions Options() {
        app::GameOptions o;
        o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        o.touch = true;
        return o;
    }
};

struct Screen {
    int width, height;
    float notch;                // share of the width a notch takes on each side (landscape)
    std::vector<float> inches;  // the diagonals such screens come in
};

TEST(TouchPanelLayoutScene, EveryScreenFitsTheControlsApartLargeClearOfTheGaugesAndTheCar) {
    TouchRun r;
    ASSERT_TRUE(r.loaded);
    ASSERT_NE(r.Panel(), nullptr);
    ASSERT_NE(r.Drawer(), nullptr);
    // The turbo and boost gauges too, whichever car is shipped with them.
    for (const char* gauge : {"TurboStateGO", "BoostStateGO"}) {
        host::Node* hud = r.Player()->GetNode().Find("CarStateUI");
        ASSERT_NE(hud, nullptr);
        for (host::UiRect* rect : hud->GetComponentsInChildren<host::UiRect>(true))
            if (rect->GetNode().Name() == gauge) rect->GetNode().SetActive(true);
    }
    // Phones at 6 inches and tablets at 10, and the 4:3 tablets down to 8.
    const Screen screens[] = {
        {1920, 1080, 0, {6, 10}},    {960, 540, 0, {6, 10}},   {2340, 1080, 0.04f, {6, 10}},
        {1170, 540, 0.04f, {6, 10}}, {2048, 1536, 0, {8, 10}}, {1024, 768, 0, {8, 10}},
    };
    host::Screen& screen = r.h.Statics<host::Screen>();
    const Zorvan::MobileUI& ui = *r.Panel();
    const std::vector<const host::UiButton*> often = {
        ui.LeftButton.Get(),  ui.RightButton.Get(),     ui.AccelerometrButton.Get(), ui.BrakeButton.Get(),
        ui.BoostButton.Get(), ui.HandBrakeButton.Get(), ui.ChangeViewButton.Get(),   ui.ResetCarButton.Get()};
    const std::vector<const host::UiButton*> topRow = {
        ui.ChangeViewButton.Get(),    ui.ResetCarButton.Get(),      ui.RepairButton.Get(),
        ui.SelectNextCarButton.Get(), r.Drawer()->OpenButton.Get(), r.Drawer()->CloseButton.Get()};
    int checked = 0;
    for (const Screen& s : screens) {
        for (float inches : s.inches) {
            SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " at " << inches << " inches");
            screen.SetSize(s.width, s.height);
            screen.SetDpi(std::hypot(static_cast<float>(s.width), static_cast<float>(s.height)) / inches);
            const float notch = s.notch * static_cast<float>(s.width);
            screen.SetSafeInsets(notch, 0, notch, 0);
            const float mm = screen.PixelMillimetres();
            const Rect safe = screen.SafeArea();
            const Rect whole(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));

            for (bool open : {false, true}) {
                SCOPED_TRACE(open ? "drawer open" : "drawer closed");
                if (open)
                    r.Drawer()->Open();
                else
                    r.Drawer()->Close();
                r.Frames(40);  // the drawer slides 1000 units a second
                r.h.Frame(Dt);
                const Rect car = r.CarBox();
                ASSERT_GT(car.width, 0);
                // Its middle half.
                const Rect centre = Rect::MinMaxRect(car.XMin() + car.width / 4, car.YMin() + car.height / 4,
                                                     car.XMax() - car.width / 4, car.YMax() - car.height / 4);
                const auto hud = r.Hud();
                ASSERT_GE(hud.size(), 10u);
                std::vector<host::UiButton*> shown;
                for (host::UiButton* b : r.Controls()) {
                    const Rect rect = b->GetNode().GetComponent<host::UiRect>()->ScreenRect();
                    if (!rect.Overlaps(whole)) {
                        EXPECT_FALSE(open) << Name(b) << " off the screen";
                        continue;
                    }
                    shown.push_back(b);
                    EXPECT_TRUE(rect.XMin() >= safe.XMin() - 0.5f && rect.XMax() <= safe.XMax() + 0.5f &&
                                rect.YMin() >= safe.YMin() - 0.5f && rect.YMax() <= safe.YMax() + 0.5f)
                        << Name(b) << " outside the safe area";
                    EXPECT_GE(rect.width * mm, MinTarget) << Name(b) << " wide";
                    EXPECT_GE(rect.height * mm, MinTarget) << Name(b) << " tall";
                    EXPECT_FALSE(rect.Overlaps(centre)) << Name(b) << " covers the middle of the car";
                    EXPECT_FALSE(rect.Overlaps(car)) << Name(b) << " covers part of the car";
                    for (const auto& [gauge, what] : hud)
                        EXPECT_FALSE(rect.Overlaps(gauge)) << Name(b) << " covers " << what;
                }
                for (std::size_t i = 0; i < shown.size(); ++i)
                    for (std::size_t j = i + 1; j < shown.size(); ++j) {
                        const Rect a = shown[i]->GetNode().GetComponent<host::UiRect>()->ScreenRect();
                        const Rect b = shown[j]->GetNode().GetComponent<host::UiRect>()->ScreenRect();
                        EXPECT_GE(GapMm(a, b, mm), MinGap) << Name(shown[i]) << " and " << Name(shown[j]);
                    }

                const auto isShown = [&](const host::UiButton* b) {
                    return std::find(shown.begin(), shown.end(), b) != shown.end();
                };
                // RESTART throws the run away: only in the open drawer, and well apart from the rest.
                EXPECT_EQ(isShown(ui.RestartSceneButton.Get()), open);
                for (const host::UiButton* b : shown) {
                    if (b == ui.RestartSceneButton.Get()) continue;
                    const Rect restart =
                        ui.RestartSceneButton->GetNode().GetComponent<host::UiRect>()->ScreenRect();
                    const float gap =
                        GapMm(restart, b->GetNode().GetComponent<host::UiRect>()->ScreenRect(), mm);
                    const bool frequent = std::find(often.begin(), often.end(), b) != often.end();
                    EXPECT_GE(gap, frequent ? 2 * MinTarget : RestartApart) << "RESTART and " << Name(b);
                }
                // The open drawer lies below the top row, and the tab is the only way in or out.
                for (const host::UiButton* b : {ui.LightsButton.Get(), ui.TrailerButton.Get()}) {
                    EXPECT_EQ(isShown(b), open) << Name(b);
                    if (!open) continue;
                    const Rect d = b->GetNode().GetComponent<host::UiRect>()->ScreenRect();
                    for (const host::UiButton* t : topRow) {
                        if (!isShown(t)) continue;
                        EXPECT_LT(d.YMax(), t->GetNode().GetComponent<host::UiRect>()->ScreenRect().YMin())
                            << Name(b) << " under " << Name(t);
                    }
                }
                EXPECT_EQ(isShown(r.Drawer()->OpenButton.Get()), !open);
                EXPECT_EQ(isShown(r.Drawer()->CloseButton.Get()), open);
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 24);
    EXPECT_EQ(r.Errors(), 0);
}

// Luminance of a graphic's drawn colour laid over a background.
float SeenOver(const host::UiGraphic& g, const host::Color& under) {
    const host::Color c = g.DrawColor();
    const auto mix = [&](float fg, float bg) { return fg * c.a + bg * (1 - c.a); };
    return 0.2126f * mix(c.r, under.r) + 0.7152f * mix(c.g, under.g) + 0.0722f * mix(c.b, under.b);
}

// A press lights a button up against sky and asphalt alike; a control whose feature the car lacks
// is disabled with its label faded, and comes back as soon as the car has the feature; a toggle's
// mark shows whether its switch is on.
TEST(TouchPanelLayoutScene, PressesShowTogglesTellTheirStateAndMissingFeaturesAreDisabled) {
    TouchRun r;
    ASSERT_TRUE(r.loaded);
    r.h.Statics<host::Screen>().SetSize(2340, 1080);
    r.h.Statics<host::Screen>().SetDpi(std::hypot(2340.0f, 1080.0f) / 6);
    r.Frames(2);
    Zorvan::MobileUI& ui = *r.Panel();
    const host::Color sky{0.5f, 0.65f, 0.87f, 1}, asphalt{0.27f, 0.29f, 0.32f, 1};
    for (host::UiButton* button :
         {static_cast<host::UiButton*>(ui.AccelerometrButton.Get()),
          static_cast<host::UiButton*>(ui.LeftButton.Get()), ui.ChangeViewButton.Get()}) {
        SCOPED_TRACE(Name(button));
        const host::UiGraphic& image = *button->GetNode().GetComponent<host::UiImage>();
        const float normalSky = SeenOver(image, sky), normalGround = SeenOver(image, asphalt);
        r.input->SetTouch(1, button->GetNode().GetComponent<host::UiRect>()->ScreenRect().Center());
        r.Frames(6);
        EXPECT_TRUE(button->IsPressed());
        EXPECT_GT(SeenOver(image, sky) - normalSky, 0.15f);
        EXPECT_GT(SeenOver(image, asphalt) - normalGround, 0.15f);
        r.input->EndTouch(1);
        r.Frames(6);
        EXPECT_NEAR(SeenOver(image, asphalt), normalGround, 1e-3f);
    }

    // The shipped sedan has lamps and a coupling, but without boost it has no boost button.
    Zorvan::CarController& car = *r.gc->PlayerCar1();
    const auto label = [](const host::UiButton* b) {
        return b->GetNode().GetComponentsInChildren<host::UiText>().front()->DrawColor().a;
    };
    const std::vector<host::UiButton*> lighting = {ui.LightsButton.Get(), ui.LeftTurnButton.Get(),
                                                   ui.RightTurnButton.Get(), ui.AlarmButton.Get()};
    car.Engine.EnableBoost = false;
    r.Frames(1);
    for (host::UiButton* b : lighting)
        EXPECT_TRUE(b->Interactable) << Name(b);
    EXPECT_TRUE(ui.TrailerButton->Interactable);
    EXPECT_FALSE(ui.BoostButton->Interactable);
    EXPECT_LT(label(ui.BoostButton.Get()), 0.5f);
    EXPECT_TRUE(ui.ChangeViewButton->Interactable);
    EXPECT_EQ(label(ui.ChangeViewButton.Get()), 1);

    car.Engine.EnableBoost = true;
    auto* lamps = car.GetNode().GetComponent<Zorvan::CarLighting>();
    ASSERT_NE(lamps, nullptr);
    r.Frames(1);
    EXPECT_TRUE(ui.BoostButton->Interactable) << "a car with boost gets its button";
    EXPECT_EQ(label(ui.BoostButton.Get()), 1);
    for (host::UiButton* b : lighting)
        EXPECT_TRUE(b->Interactable) << Name(b);

    const auto* status = ui.GetNode().GetComponent<Zorvan::TouchPanelStatus>();
    ASSERT_NE(status, nullptr);
    const auto lit = [&](const host::Ref<host::UiImage>& mark) { return mark->Color == status->OnColor; };
    EXPECT_FALSE(lit(status->LightsOnMark) || lit(status->LeftTurnOnMark) || lit(status->AlarmOnMark));
    lamps->SwitchMainLights();
    lamps->TurnsEnable(Zorvan::TurnsStates::Left);
    r.Frames(1);
    EXPECT_TRUE(lit(status->LightsOnMark));
    EXPECT_TRUE(lit(status->LeftTurnOnMark));
    EXPECT_FALSE(lit(status->RightTurnOnMark) || lit(status->AlarmOnMark));
    lamps->TurnsEnable(Zorvan::TurnsStates::Alarm);
    r.Frames(1);
    EXPECT_TRUE(lit(status->AlarmOnMark));
    EXPECT_FALSE(lit(status->LeftTurnOnMark));
    EXPECT_EQ(r.Errors(), 0);
}

}  // namespace
