// The player on the default scene: the real proving ground, player templates, touch panel and
// Bullet, driven through the input service as a person (or an input track) would.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Game.h"
#include "camera/CameraController.h"
#include "feedback/CarLighting.h"
#include "foundation/ICarControl.h"
#include "game/GameController.h"
#include "game/PlayerController.h"
#include "host/core/Node.h"
#include "host/core/Prefs.h"
#include "host/core/Scene.h"
#include "host/input/Input.h"
#include "host/input/KeyCode.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/math/Rect.h"
#include "host/render/Camera.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "hud/CarStateUI.h"
#include "input/UserInput.h"
#include "input/touch/CustomButton.h"
#include "input/touch/MobileUI.h"
#include "support/TestHost.h"
#include "vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;
using host::KeyCode;
using host::Vector2;
using host::Vector3;
using Zorvan::CarController;

constexpr float Dt = 1.0f / 60;

// A fresh folder, removed with its contents.
class TempDir {
public:
    const fs::path& Path() const { return folder_.Root(); }

private:
    test::TempAssets folder_;
};

float Heading(const host::Node& node) {
    const Vector3 f = node.Forward();
    return std::atan2(f.x, f.z) * host::Mathf::Rad2Deg;
}

std::string Rounded(float value) {
    return std::to_string(host::Mathf::RoundToInt(value));
}

struct Setup {
    bool touch = false;
    std::string track;              // an input track's text; empty: none
    std::optional<fs::path> prefs;  // a prefs folder; none: kept in memory
};

// The default scene in a full game host, headless, one 60 Hz frame at a time.
class PlayerRun {
    TempDir dir_;  // before the game, which reads the track written there
    app::Game game_;

public:
    host::Host& h;
    host::Input* input = nullptr;
    bool loaded = false;
    Zorvan::GameController* gc = nullptr;

    explicit PlayerRun(const Setup& setup) : game_(Options(setup)), h(game_.Host()) {
        input = h.Service<host::Input>();
        loaded = h.LoadSceneNow("proving_ground");
        if (!loaded) return;
        const auto controllers = h.FindComponents<Zorvan::GameController>();
        gc = controllers.empty() ? nullptr : controllers.front();
        Frames(1);  // the controller starts and builds the player
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            h.Frame(Dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / Dt))); }
    // A key down for one frame and up for the next, so presses in a row each count.
    void Press(KeyCode key) {
        input->SetKey(key, true);
        Frames(1);
        input->SetKey(key, false);
        Frames(1);
    }

    CarController* Car() const { return gc ? gc->PlayerCar1() : nullptr; }
    Zorvan::PlayerController* Player() const {
        return gc ? dynamic_cast<Zorvan::PlayerController*>(gc->Player1()) : nullptr;
    }
    // A component of the player object, on its root or on the child at `path`.
    template <class T>
    T* OfPlayer(const char* path = nullptr) const {
        Zorvan::PlayerController* p = Player();
        if (!p) return nullptr;
        host::Node* node = path ? p->GetNode().Find(path) : &p->GetNode();
        return node ? node->GetComponent<T>() : nullptr;
    }
    Zorvan::UserInput* Driver() const { return OfPlayer<Zorvan::UserInput>(); }
    Zorvan::CarStateUI* Hud() const { return OfPlayer<Zorvan::CarStateUI>("CarStateUI"); }
    Zorvan::CameraController* Rig() const { return OfPlayer<Zorvan::CameraController>("CameraController"); }
    host::Node* Root(const std::string& name) {
        host::Scene& scene = h.ActiveScene();
        for (std::size_t i = 0; i < scene.RootCount(); ++i)
            if (scene.GetRoot(i).Name() == name) return &scene.GetRoot(i);
        return nullptr;
    }
    int Errors() const { return game_.ErrorCount(); }

private:
    app::GameOptions Options(const Setup& setup) {
        app::GameOptions o;
        o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        o.touch = setup.touch;
        o.prefs = setup.prefs;
        if (!setup.track.empty()) {
            o.inputTrack = dir_.Path() / "track.json";
            std::ofstream(o.inputTrack) << setup.track;
        }
        return o;
    }
};

// ---- Driving by an input track ----

// Full throttle from the start, then full lock one way or the other while still on the throttle.
TEST(PlayerScene, TrackThrottleThenSteerSpeedsTheCarUpAndTurnsItThatWay) {
    struct Steer {
        const char* name;
        float horizontal;
    };
    for (const Steer c : {Steer{"right", 1}, Steer{"left", -1}}) {
        SCOPED_TRACE(c.name);
        PlayerRun r({.touch = false,
                     .track = R"([{"t": 0, "Vertical": 1}, {"t": 4, "Horizontal": )" +
                              std::to_string(c.horizontal) + "}]",
                     .prefs = {}});
        ASSERT_TRUE(r.loaded);
        CarController* car = r.Car();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(r.Driver(), nullptr);
        EXPECT_EQ(car->CarControl(), static_cast<Zorvan::ICarControl*>(r.Driver())) << "the player drives";
        const host::Node& body = car->GetNode();
        const Vector3 start = body.Position();
        const float heading = Heading(body);

        r.Seconds(3.9f);
        EXPECT_EQ(r.Driver()->Acceleration(), 1);
        EXPECT_GT(car->SpeedInHour(), 20);
        EXPECT_GT(Dot(body.Position() - start, body.Forward()), 10) << "straight ahead";
        EXPECT_LT(std::abs(Heading(body) - heading), 1);

        r.Seconds(2);
        EXPECT_EQ(r.Driver()->Horizontal(), c.horizontal);
        EXPECT_GT((Heading(body) - heading) * c.horizontal, 20) << "turned towards the steer";
        EXPECT_GT(car->SpeedInHour(), 10);
        EXPECT_GT(body.Up().y, 0.9f) << "on its wheels";
        EXPECT_EQ(r.Errors(), 0);
    }
}

// ---- The car state display ----

// Rest, throttle through the first gears, then the brake held until the car stops and backs away.
TEST(PlayerScene, GearAndSpeedTextsFollowThePlayersCar) {
    PlayerRun r(
        {.touch = false, .track = R"([{"t": 1, "Vertical": 1}, {"t": 7, "Vertical": -1}])", .prefs = {}});
    ASSERT_TRUE(r.loaded);
    CarController* car = r.Car();
    Zorvan::CarStateUI* hud = r.Hud();
    ASSERT_TRUE(car && hud && hud->CurrentGearText && hud->CurrentSpeedText);
    EXPECT_EQ(hud->Vehicle(), car);

    // The speed text is rewritten only when the refresh timer runs out, which resets it to
    // UpdateSpeedTime; in between it shows an older speed, so it is compared on those frames.
    int frame = 0, refreshes = 0, movingRefreshes = 0, lastRefresh = -1;
    std::string speedText = hud->CurrentSpeedText->Text;
    std::vector<std::string> gears;
    const auto drive = [&](float seconds) {
        gears.clear();
        for (int end = frame + static_cast<int>(std::lround(seconds / Dt)); frame < end; ++frame) {
            r.Frames(1);
            const std::string& text = hud->CurrentSpeedText->Text;
            if (hud->UpdateSpeedTimer == hud->UpdateSpeedTime) {
                ASSERT_EQ(text, Rounded(car->SpeedInHour())) << "frame " << frame;
                // The countdown starts on the frame after a refresh, and a float residue may hold it
                // one frame more.
                if (lastRefresh >= 0) {
                    const float gap = static_cast<float>(frame - lastRefresh) * Dt;
                    EXPECT_GE(gap, hud->UpdateSpeedTime - 1e-4f) << "frame " << frame;
                    EXPECT_LE(gap, hud->UpdateSpeedTime + 2 * Dt + 1e-4f) << "frame " << frame;
                }
                lastRefresh = frame;
                ++refreshes;
                movingRefreshes += car->SpeedInHour() > 10;
            } else {
                ASSERT_EQ(text, speedText) << "rewritten between refreshes, frame " << frame;
            }
            speedText = text;
            if (gears.empty() || gears.back() != hud->CurrentGearText->Text)
                gears.push_back(hud->CurrentGearText->Text);
        }
    };

    drive(0.9f);
    EXPECT_EQ(gears, std::vector<std::string>{"N"}) << "at rest";
    EXPECT_EQ(car->CurrentGear(), 0);

    // "N" also shows while a shift is under way.
    drive(6);
    std::vector<std::string> forward = gears;
    std::erase(forward, "N");
    ASSERT_GE(forward.size(), 2u) << ::testing::PrintToString(gears);
    EXPECT_EQ(forward[0], "1") << ::testing::PrintToString(gears);
    EXPECT_EQ(forward[1], "2") << ::testing::PrintToString(gears);
    EXPECT_GE(car->CurrentGear(), 2);

    // The brake slows the car to a stop; at a standstill the automatic box takes reverse and the
    // same pedal drives it backwards.
    drive(6);
    EXPECT_EQ(gears.back(), "R") << ::testing::PrintToString(gears);
    EXPECT_EQ(car->CurrentGear(), -1);
    EXPECT_EQ(car->VehicleDirection(), -1) << "backing away";
    EXPECT_GT(car->SpeedInHour(), 10);
    EXPECT_GT(movingRefreshes, 50);
    EXPECT_GT(refreshes, movingRefreshes);
    EXPECT_EQ(r.Errors(), 0);
}

// ---- Game commands ----

// F2 on a moving car, then N: each leaves exactly one player object, bound to the car it names.
TEST(PlayerScene, RepairRebuildsTheCarAboveItsPlaceAndNextCarMovesThePlayerToTheHatch) {
    // null hands the throttle back to the keys.
    PlayerRun r(
        {.touch = false, .track = R"([{"t": 0, "Vertical": 1}, {"t": 3, "Vertical": null}])", .prefs = {}});
    ASSERT_TRUE(r.loaded);
    ASSERT_EQ(r.gc->AllCars.size(), 5u);  // the sedan, the hatch, the motorbike, then the two roster cars
    r.Seconds(2.5f);
    const host::Ref<CarController> old = r.Car();
    const host::Ref<Zorvan::PlayerController> oldPlayer = r.Player();
    ASSERT_TRUE(old && oldPlayer);
    ASSERT_GT(old->SpeedInHour(), 10);
    // Where the car stood when the repair read it: it is freed at the end of that frame.
    Vector3 place;
    host::Quaternion facing;
    const host::Subscription watch = r.h.LateFrame.Subscribe([&] {
        if (!old) return;
        place = old->GetNode().Position();
        facing = old->GetNode().Rotation();
    });

    r.Press(KeyCode::F2);
    EXPECT_FALSE(old) << "the old car is gone";
    CarController* fresh = r.Car();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->VehicleName, "sedan");
    EXPECT_EQ(r.gc->AllCars[0].Get(), fresh);
    // Two frames have passed since; the car has not moved far from where it was built.
    EXPECT_LT(Distance(fresh->GetNode().Position(), place + Vector3{0, 2, 0}), 0.05f)
        << "built 2 units above the old car";
    EXPECT_LT(host::Angle(fresh->GetNode().Rotation(), facing), 0.1f);
    EXPECT_FALSE(oldPlayer) << "a fresh player object";
    ASSERT_NE(r.Player(), nullptr);
    EXPECT_EQ(r.Player()->GetNode().Name(), "PlayerController_Sedan");
    EXPECT_EQ(fresh->CarControl(), static_cast<Zorvan::ICarControl*>(r.Driver()));
    r.Seconds(2);
    EXPECT_TRUE(fresh->VehicleIsGrounded) << "it dropped onto its wheels";

    const host::Ref<Zorvan::PlayerController> sedanPlayer = r.Player();
    host::Node* hatchNode = r.Root("Hatch");
    ASSERT_NE(hatchNode, nullptr);
    CarController* hatch = hatchNode->GetComponent<CarController>();
    r.Press(KeyCode::N);
    EXPECT_EQ(r.Car(), hatch);
    EXPECT_FALSE(sedanPlayer);
    ASSERT_NE(r.Player(), nullptr);
    EXPECT_EQ(r.Player()->GetNode().Name(), "PlayerController_Hatch");
    EXPECT_EQ(r.h.FindComponents<Zorvan::PlayerController>().size(), 1u);
    EXPECT_EQ(hatch->CarControl(), static_cast<Zorvan::ICarControl*>(r.Driver()));
    EXPECT_EQ(fresh->CarControl(), nullptr) << "the sedan is left without a driver";
    EXPECT_EQ(r.Hud()->Vehicle(), hatch);
    EXPECT_EQ(r.Rig()->Vehicle(), hatch);

    r.input->SetKey(KeyCode::UpArrow, true);
    r.Seconds(2);
    EXPECT_GT(hatch->SpeedInHour(), 10) << "the keys drive the hatch now";
    EXPECT_LT(fresh->SpeedInHour(), 1);
    EXPECT_EQ(r.Errors(), 0);
}

TEST(PlayerScene, KeypadPlusAndMinusStepTheTimeScaleWithinItsLimits) {
    PlayerRun r({.touch = false, .track = {}, .prefs = {}});
    ASSERT_TRUE(r.loaded);
    ASSERT_TRUE(r.gc->TimeScaleText);
    const host::UiText& label = *r.gc->TimeScaleText;
    EXPECT_FALSE(label.GetNode().ActiveSelf()) << "hidden at 1";

    struct Step {
        KeyCode key;
        int presses;
        float scale;
        const char* text;  // none: hidden
    };
    const Step steps[] = {
        {KeyCode::KeypadPlus, 1, 1.1f, "Time scale: 1.1"},
        {KeyCode::KeypadPlus, 15, 2, "Time scale: 2"},
        {KeyCode::KeypadMinus, 10, 1, nullptr},
        // Ten steps down from the top leave a float residue, which the label must not show.
        {KeyCode::KeypadMinus, 1, 0.9f, "Time scale: 0.9"},
        {KeyCode::KeypadMinus, 15, 0.1f, "Time scale: 0.1"},
    };
    for (const Step& step : steps) {
        for (int i = 0; i < step.presses; ++i)
            r.Press(step.key);
        SCOPED_TRACE(step.text ? step.text : "1");
        EXPECT_NEAR(r.h.GetTime().TimeScale(), step.scale, 1e-4f);
        EXPECT_NEAR(r.h.GetTime().DeltaTime(), Dt * step.scale, 1e-5f) << "frames run at that scale";
        EXPECT_EQ(label.GetNode().ActiveSelf(), step.text != nullptr);
        if (step.text) {
            EXPECT_EQ(label.Text, step.text);
        }
    }
    EXPECT_EQ(r.Errors(), 0);
}

// ---- Lamps ----

// L switches the headlights, Z blinks the left indicators, H the hazard lights (both sides).
TEST(PlayerScene, LightKeysSwitchTheCarsLamps) {
    PlayerRun r({.touch = false, .track = {}, .prefs = {}});
    ASSERT_TRUE(r.loaded);
    ASSERT_NE(r.Car(), nullptr);
    auto* lighting = r.Car()->GetNode().GetComponent<Zorvan::CarLighting>();
    ASSERT_NE(lighting, nullptr);
    ASSERT_FALSE(lighting->MainLights.empty());
    r.Press(KeyCode::L);
    EXPECT_TRUE(lighting->MainLights[0]->LightIsOn());
    r.Press(KeyCode::L);
    EXPECT_FALSE(lighting->MainLights[0]->LightIsOn());
    r.Press(KeyCode::Z);
    EXPECT_EQ(lighting->CurrentTurnsState, Zorvan::TurnsStates::Left);
    r.Press(KeyCode::H);
    EXPECT_EQ(lighting->CurrentTurnsState, Zorvan::TurnsStates::Alarm);
    r.Press(KeyCode::H);
    EXPECT_EQ(lighting->CurrentTurnsState, Zorvan::TurnsStates::Off);
    EXPECT_EQ(r.Errors(), 0);
}

// ---- The camera rig ----

TEST(PlayerScene, FollowsTheCarAndChangeViewCyclesThePresetsAndStoresTheChoice) {
    const TempDir prefs;
    {
        PlayerRun r({.touch = false,
                     .track = R"([{"t": 0, "Vertical": 1}, {"t": 3, "Vertical": 0}])",
                     .prefs = prefs.Path()});
        ASSERT_TRUE(r.loaded);
        CarController* car = r.Car();
        Zorvan::CameraController* rig = r.Rig();
        ASSERT_TRUE(car && rig && rig->MainCamera);
        const host::Node& body = car->GetNode();
        const host::Node& camera = rig->MainCamera->GetNode();
        const Vector3 start = body.Position();
        r.Seconds(0.5f);
        EXPECT_EQ(rig->ActivePresetIndex, 0);
        for (int i = 0; i < 210; ++i) {
            r.Frames(1);
            const Vector3 toCamera = camera.Position() - body.Position();
            ASSERT_LT(Dot(toCamera, body.Forward()), -3) << "behind the car, frame " << i;
            ASSERT_LT(toCamera.Magnitude(), 30) << "frame " << i;
            ASSERT_GT(toCamera.y, 0.5f) << "frame " << i;
        }
        EXPECT_GT(Distance(body.Position(), start), 20) << "the car went somewhere to follow";
        const float nearDistance = Distance(camera.Position(), body.Position());

        struct View {
            const char* preset;
            int index;
        };
        // The last press goes round to the second preset, which the next run starts from.
        for (const View& view : {View{"Far chase", 1}, View{"Seat", 2}, View{"High view", 3},
                                 View{"Near chase", 0}, View{"Far chase", 1}}) {
            SCOPED_TRACE(view.preset);
            r.Press(KeyCode::C);
            EXPECT_EQ(rig->ActivePresetIndex, view.index);
            ASSERT_NE(rig->ActivePreset(), nullptr);
            EXPECT_EQ(rig->ActivePreset()->PresetName, view.preset);
            EXPECT_EQ(r.h.GetPrefs().GetInt("CameraIndex0", -1), view.index);
            r.Seconds(2);  // the soft move has settled
            const float distance = Distance(camera.Position(), body.Position());
            switch (view.index) {
                case 0:
                    EXPECT_NEAR(distance, nearDistance, 1);
                    break;
                case 1:
                    EXPECT_GT(distance, nearDistance + 2);
                    break;
                case 2:
                    EXPECT_LT(Distance(camera.Position(), car->FirstPersonCameraPos->Position()), 0.05f);
                    break;
                default:
                    EXPECT_GT(camera.Position().y - body.Position().y, 10);
            }
        }
        EXPECT_EQ(r.Errors(), 0);
    }

    PlayerRun again({.touch = false, .track = {}, .prefs = prefs.Path()});
    ASSERT_TRUE(again.loaded);
    again.Frames(2);
    ASSERT_NE(again.Rig(), nullptr);
    EXPECT_EQ(again.Rig()->ActivePresetIndex, 1) << "the stored view";
}

// ---- The touch panel ----

TEST(PlayerScene, ThrottleButtonDrivesAndBoostFollowsItsFinger) {
    PlayerRun r({.touch = true, .track = {}, .prefs = {}});
    ASSERT_TRUE(r.loaded);
    host::Node* panelNode = r.Root("MobileUI");
    ASSERT_NE(panelNode, nullptr);
    const Zorvan::MobileUI* panel = panelNode->GetComponent<Zorvan::MobileUI>();
    ASSERT_TRUE(panel && panel->AccelerometrButton && panel->BoostButton);
    EXPECT_TRUE(panelNode->ActiveInHierarchy()) << "shown on touch";
    Zorvan::UserInput* driver = r.Driver();
    CarController* car = r.Car();
    ASSERT_TRUE(driver && car);
    ASSERT_EQ(car->CarControl(), static_cast<Zorvan::ICarControl*>(driver));
    EXPECT_EQ(driver->HorizontalChangeSpeed, 6) << "the touch player template's";
    r.Seconds(0.5f);

    const auto rect = [](const Zorvan::CustomButton& button) {
        return button.GetNode().GetComponent<host::UiRect>()->ScreenRect();
    };
    const Vector2 gas = rect(*panel->AccelerometrButton).Center();
    const host::Rect boost = rect(*panel->BoostButton);
    const host::Node& body = car->GetNode();
    const Vector3 start = body.Position();

    r.input->SetTouch(1, gas);
    r.Seconds(3);
    EXPECT_EQ(driver->Acceleration(), 1);
    EXPECT_GT(car->SpeedInHour(), 15);
    EXPECT_GT(Dot(body.Position() - start, body.Forward()), 5) << "forwards";
    EXPECT_FALSE(driver->Boost());

    r.input->SetTouch(2, boost.Center());
    r.Frames(1);
    EXPECT_TRUE(car->CarControl()->Boost());
    r.Seconds(0.5f);
    EXPECT_TRUE(car->CarControl()->Boost()) << "held";

    // Up and off the button a little each frame: boost holds while the finger is on it and stops
    // the first frame it is not.
    Vector2 at = boost.Center();
    for (int outside = 0; outside < 3; at.y += 8) {
        r.input->SetTouch(2, at);
        r.Frames(1);
        const bool on = boost.Contains(at);
        outside += !on;
        ASSERT_EQ(car->CarControl()->Boost(), on) << "finger at y " << at.y;
    }
    ASSERT_FALSE(driver->IsPointerOverUIObject(at)) << "slid onto nothing";
    EXPECT_EQ(driver->Acceleration(), 1) << "the throttle finger stays";

    r.input->EndTouch(1);
    r.input->EndTouch(2);
    r.Frames(1);
    EXPECT_EQ(driver->Acceleration(), 0);
    EXPECT_EQ(r.Errors(), 0);
}

}  // namespace
