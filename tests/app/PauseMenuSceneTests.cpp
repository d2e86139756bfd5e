/*
 * Drives the pause menu in a full game host, headless and at fixed 60 Hz frames, by feeding keys,
 * mouse, pad and touch into the input service. Each check follows input through the menu to the
 * host's time scale, the node positions or the scene that gets loaded. Input set on the service is
 * only acted on once frames run, so the helpers pair each change with frames. The tests share no
 * game: every run, and every case of the advert test, builds its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/ui/LocalAdverts.h"
#include "game/GameController.h"
#include "game/PauseMenu.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/input/Input.h"
#include "host/reflect/Resources.h"
#include "host/ui/UiRect.h"
#include "vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;
using K = host::KeyCode;
constexpr float Dt = 1.0f / 60;

app::GameOptions Options(app::GameOptions::Ads ads, bool touch = false) {
    app::GameOptions o;
    o.touch = touch;
    o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
    o.ads = ads;
    o.quiet = true;
    return o;
}

// Owns one game and wraps its host. `h` refers into `game`, so `game` has to stay declared first:
// members are initialised in declaration order.
struct PauseRun {
    explicit PauseRun(app::GameOptions::Ads ads = app::GameOptions::Ads::Off, bool touch = false)
        : game(Options(ads, touch)), h(game.Host()) {
        input = h.Service<host::Input>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            h.Frame(Dt);
    }
    // Takes two frames: one with the key down and one with it up, so that repeated taps of the
    // same key count as separate presses.
    void Tap(K key) {
        input->SetKey(key, true);
        Frames(1);
        input->SetKey(key, false);
        Frames(1);
    }
    // The pointer gets a frame over the button before the press, and press and release get one
    // each. A null button fails the test but returns only from this helper, so the caller carries
    // on.
    void Click(const host::Ref<host::UiButton>& button) {
        ASSERT_TRUE(button);
        input->SetMousePosition(button->GetNode().GetComponent<host::UiRect>()->ScreenRect().Center());
        Frames(1);
        input->SetMouseButton(0, true);
        Frames(1);
        input->SetMouseButton(0, false);
        Frames(1);
    }
    // Searches afresh on each call and gives null when no menu exists; a pointer kept by a test
    // lasts only as long as its scene.
    PauseMenu* Menu() const {
        const auto menus = h.FindComponents<PauseMenu>();
        return menus.empty() ? nullptr : menus.front();
    }

    app::Game game;
    host::Host& h;
    host::Input* input = nullptr;
};

// On the shipped proving ground: Escape freezes the car and the clock at whatever slow motion the
// player had, the driving keys keep still meanwhile, and RESUME (clicked) or Escape gives the
// scale back; the pad's Start pauses too.
TEST(PauseMenuScene, EscapeStopsTimeAndResumingKeepsTheSlowMotion) {
    PauseRun r;
    ASSERT_TRUE(r.h.LoadSceneNow("proving_ground"));
    r.Frames(5);
    PauseMenu* menu = r.Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Panel);
    EXPECT_FALSE(menu->Panel->ActiveInHierarchy());
    EXPECT_FALSE(menu->PauseButton->GetNode().ActiveSelf()) << "the PAUSE button is for touch screens";
    const auto controllers = r.h.FindComponents<Zorvan::GameController>();
    ASSERT_EQ(controllers.size(), 1u);
    Zorvan::CarController* car = controllers.front()->PlayerCar1();
    ASSERT_NE(car, nullptr);

    // Deliberately not 1, so a resume that merely reset the scale to normal would fail.
    r.h.GetTime().SetTimeScale(0.3f);
    r.input->SetKey(K::UpArrow, true);  // the throttle stays down throughout
    r.Frames(20);
    r.Tap(K::Escape);
    EXPECT_TRUE(PauseMenu::IsPaused(r.h));
    EXPECT_EQ(r.h.GetTime().TimeScale(), 0);
    EXPECT_TRUE(menu->Panel->ActiveInHierarchy());
    // Read after the tap's two frames, when the pause already holds, so both values can be
    // compared exactly later on.
    const host::Vector3 at = car->GetNode().Position();
    const double gameTime = r.h.GetTime().NowPrecise();
    r.Tap(K::KeypadPlus);  // the time-scale key would thaw the game
    r.Tap(K::F3);          // and the restart key throw it away
    r.Frames(60);
    EXPECT_EQ(r.h.GetTime().TimeScale(), 0);
    EXPECT_EQ(r.h.GetTime().NowPrecise(), gameTime);
    EXPECT_EQ(car->GetNode().Position(), at);
    // The same controller object still being there shows that F3 did not rebuild the scene.
    EXPECT_EQ(r.h.FindComponents<Zorvan::GameController>().front(), controllers.front());

    r.Click(menu->ResumeButton);
    EXPECT_FALSE(PauseMenu::IsPaused(r.h));
    EXPECT_FLOAT_EQ(r.h.GetTime().TimeScale(), 0.3f);
    EXPECT_FALSE(menu->Panel->ActiveInHierarchy());
    // Ten frames at 0.3 are 10 / 60 * 0.3 = 0.05 s of game time, so any movement at all is
    // accepted.
    r.Frames(10);
    EXPECT_GT((car->GetNode().Position() - at).Magnitude(), 0.0f);
    // Frames with a zero time step could bring in a division by zero; an infinite position would
    // still pass the distance check above.
    const host::Vector3 p = car->GetNode().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));

    r.input->ConnectGamepad(0, "pad");
    r.input->SetGamepadButton(0, K::GamepadStart, true);
    r.Frames(1);
    r.input->SetGamepadButton(0, K::GamepadStart, false);
    r.Frames(1);
    EXPECT_EQ(r.h.GetTime().TimeScale(), 0);
    r.Tap(K::Escape);
    EXPECT_FLOAT_EQ(r.h.GetTime().TimeScale(), 0.3f);
    EXPECT_EQ(r.game.ErrorCount(), 0);
}

// RESTART and MENU, picked with the keys: the advert is asked for first and the scene changes at
// once, at the time scale the player had; with every advert failing the failure is logged and the
// buttons act all the same. Scene loads are recorded rather than built.
TEST(PauseMenuScene, RestartAndMenuShowTheAdvertThenAct) {
    struct Case {
        app::GameOptions::Ads ads;
        // One step down reaches RESTART, which loads the current scene again; two reach MENU.
        int downs;  // from RESUME
        const char* scene;
    };
    for (const Case c :
         {Case{app::GameOptions::Ads::Local, 1, "test_ground"}, Case{app::GameOptions::Ads::Local, 2, "menu"},
          Case{app::GameOptions::Ads::Fail, 1, "test_ground"},
          Case{app::GameOptions::Ads::Fail, 2, "menu"}}) {
        const bool fail = c.ads == app::GameOptions::Ads::Fail;
        SCOPED_TRACE(std::string(c.scene) + (fail ? " with failing adverts" : ""));
        PauseRun r(c.ads);
        // Set up before the scene loads, so lines from the advert service's start are captured
        // too.
        host::LogCapture log(r.h.GetLog());
        std::vector<std::string> loads;
        // The name is recorded before the size is tested, so the first load builds the pause menu
        // and later ones only a bare node. `loads` thus ends up as the starting scene followed by
        // the one the button chose.
        r.h.SetSceneSource({"menu", "test_ground"}, [&](host::Host& at, std::string_view name) {
            loads.emplace_back(name);
            if (loads.size() == 1) return host::Instantiate(at, "pause_menu") != nullptr;
            at.CreateNode("loaded");
            return true;
        });
        ASSERT_TRUE(r.h.LoadSceneNow("test_ground"));
        r.Frames(3);  // the advert service initialised and an advert loaded (or not)
        r.h.GetTime().SetTimeScale(0.5f);
        r.Tap(K::Escape);
        for (int i = 0; i < c.downs; ++i)
            r.Tap(K::DownArrow);
        // Two frames cover both the press and the scene change it asks for; the key is still down
        // when the results are checked.
        r.input->SetKey(K::Return, true);
        r.Frames(2);
        EXPECT_EQ(loads, (std::vector<std::string>{"test_ground", c.scene}));
        EXPECT_FLOAT_EQ(r.h.GetTime().TimeScale(), 0.5f);
        EXPECT_FALSE(PauseMenu::IsPaused(r.h));
        auto* service = dynamic_cast<engine::LocalAdverts*>(r.h.Service<host::AdvertService>());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->Showing(), !fail) << "the card is up over the next scene";

        std::vector<std::string> lines;
        // A case-sensitive filter that keeps both messages looked for below.
        for (const host::LogLine& l : log.Lines())
            if (l.text.find("Ad") != std::string::npos) lines.push_back(l.text);
        const auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        // The attempt is logged in either mode, while the error line must appear with failing
        // adverts and be absent otherwise.
        EXPECT_TRUE(has("Showing Ad: Interstitial_Android"));
        EXPECT_EQ(
            has("Error showing Ad Unit Interstitial_Android: NotReady - no advert loaded for this unit"),
            fail);
    }
}

// On a touch screen the PAUSE button pauses, and hides while the game is paused.
TEST(PauseMenuScene, TouchScreensHaveAPauseButton) {
    PauseRun r(app::GameOptions::Ads::Off, true);
    // The menu alone is enough here: pausing needs neither a car nor a loaded scene.
    ASSERT_NE(host::Instantiate(r.h, "pause_menu"), nullptr);
    r.Frames(2);
    PauseMenu* menu = r.Menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->PauseButton);
    ASSERT_TRUE(menu->PauseButton->GetNode().ActiveInHierarchy());
    // Taken while the button is still shown, since the pause hides it.
    const host::Vector2 at = menu->PauseButton->GetNode().GetComponent<host::UiRect>()->ScreenRect().Center();
    r.input->SetTouch(1, at);
    r.Frames(2);
    r.input->EndTouch(1);
    r.Frames(2);
    EXPECT_TRUE(PauseMenu::IsPaused(r.h));
    EXPECT_FALSE(menu->PauseButton->GetNode().ActiveInHierarchy());
    // Resumes with the mouse, which works in touch mode as well, and the PAUSE button must then
    // come back.
    r.Click(menu->ResumeButton);
    EXPECT_FALSE(PauseMenu::IsPaused(r.h));
    EXPECT_TRUE(menu->PauseButton->GetNode().ActiveInHierarchy());
}

}  // namespace
