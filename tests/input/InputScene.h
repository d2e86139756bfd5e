#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "feedback/CarLighting.h"
#include "foundation/ICarControl.h"
#include "host/core/Screen.h"
#include "host/input/Input.h"
#include "host/input/InputAxisConfig.h"
#include "host/math/Curve.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiEventSystem.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "input/UserInput.h"
#include "input/touch/CustomButton.h"
#include "input/touch/MobileUI.h"
#include "support/CarFixture.h"
#include "vehicle/CarController.h"

namespace input_test {

using host::KeyCode;
using host::Vector2;

// A car that counts the commands a driver sends through its virtual slots.
class ProbeCar final : public Zorvan::CarController {
public:
    using Zorvan::CarController::CarController;
    int trailerCalls = 0;
    int resets = 0;
    void TryConnectDisconnectTrailer() override { ++trailerCalls; }
    void ResetVehicle() override {
        ++resets;
        Zorvan::CarController::ResetVehicle();
    }
};

// Drivers sitting on a car. The route follower stands for the AI base the player leaves alone.
template <int Kind>
class Driver : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;
    float Acceleration() const override { return 0; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return 0; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};
using RouteFollower = Driver<0>;
class RaceDriver final : public RouteFollower {
public:
    using RouteFollower::RouteFollower;
};
using PursuitDriver = Driver<1>;

enum class CarDriver { None, Race, Pursuit };

struct CarSetup {
    bool lighting = true;
    CarDriver driver = CarDriver::None;
    bool automatic = false;  // a manual box keeps the gear a command chose
};

// The on-screen panel on an 800 x 600 screen (one UI unit per pixel). Driving buttons along the
// bottom at y = 100, click buttons along the top at y = 500, 80 x 80 each; nothing at Empty.
struct Panel {
    Zorvan::MobileUI* ui = nullptr;
    std::map<const host::UiButton*, Vector2> centres;
    Vector2 At(const host::UiButton* button) const { return centres.at(button); }
    Vector2 At(const host::Ref<Zorvan::CustomButton>& button) const { return At(button.Get()); }
    Vector2 At(const host::Ref<host::UiButton>& button) const { return At(button.Get()); }
    static constexpr Vector2 Empty{400, 300};
};

// A Bullet world with a ground plane, the input and UI services, and builders for a car, the
// touch panel and the player's input.
class InputScene {
public:
    InputScene() {
        t.host.Statics<host::Screen>().SetSize(800, 600);
        std::vector<host::InputAxisConfig> map = {Axis("Vertical", KeyCode::UpArrow, KeyCode::DownArrow),
                                                  Axis("Horizontal", KeyCode::RightArrow, KeyCode::LeftArrow),
                                                  Axis("Pitch", KeyCode::PageUp, KeyCode::PageDown)};
        for (const auto& [name, key] : Buttons())
            map.push_back(Axis(name, key, KeyCode::None));
        input.SetAxes(std::move(map));
    }

    test::CarFixture scene{true};
    test::TestHost& t = scene.t;
    // The input first: the UI reads pointers the frame they change only behind it.
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));
    host::UiSystem& uiSystem = t.host.Install(std::make_unique<host::UiSystem>(t.host));
    host::UiEventSystem& events = t.host.Install(std::make_unique<host::UiEventSystem>(t.host));

    // The named buttons and their keys.
    static std::vector<std::pair<std::string, KeyCode>> Buttons() {
        return {{"HandBrake", KeyCode::Space}, {"Boost", KeyCode::LeftShift},  {"NextGear", KeyCode::E},
                {"PrevGear", KeyCode::Q},      {"ConnectTrailer", KeyCode::T}, {"ResetCar", KeyCode::R},
                {"ChangeView", KeyCode::C},    {"SwitchLights", KeyCode::L},   {"LeftTurn", KeyCode::Z},
                {"RightTurn", KeyCode::X},     {"AlarmTurn", KeyCode::H}};
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            t.Frame();
    }
    // A key held for exactly one frame.
    void PressKey(KeyCode key) {
        input.SetKey(key, true);
        t.Frame();
        input.SetKey(key, false);
        t.Frame();
    }
    // A finger down and up at one point, one frame each: a click on what lies there.
    void Tap(Vector2 at, int finger = 9) {
        input.SetTouch(finger, at);
        t.Frame();
        input.EndTouch(finger);
        t.Frame();
    }

    // A rear-wheel-drive car at rest on the plane (settled), optionally with lighting and a driver.
    ProbeCar& BuildCar(const CarSetup& setup = {}) {
        test::CarSpec spec;
        spec.scripted = false;
        spec.driver = false;
        spec.configure = [&](Zorvan::CarController& car) { car.Gearbox.AutomaticGearBox = setup.automatic; };
        spec.vehicleName = "probe";
        spec.maxMotorTorque = 150;
        spec.beforeController = [&](host::Node& root) {
            if (setup.driver == CarDriver::Race) root.AddComponent<RaceDriver>();
            if (setup.driver == CarDriver::Pursuit) root.AddComponent<PursuitDriver>();
        };
        spec.afterController = [&](host::Node& root) {
            if (!setup.lighting) return;
            auto* lighting = root.AddComponent<Zorvan::CarLighting>();
            // One headlight: a car without any ignores the light command.
            lighting->MainLights.emplace_back(
                t.host.CreateNode("Headlight", &root).AddComponent<Zorvan::LightObject>());
        };
        ProbeCar& car = *test::BuildCar<ProbeCar, Zorvan::Wheel>(t.host, spec).car;
        Frames(50);  // the suspension comes to rest
        return car;
    }

    // The touch panel with its driving and click buttons (no restart, repair or next-car button).
    Panel BuildPanel() {
        Panel p;
        host::Host::AwakeBatch batch(t.host);
        host::Node& root = Canvas("MobileUI");
        p.ui = root.AddComponent<Zorvan::MobileUI>();
        Zorvan::MobileUI& ui = *p.ui;
        ui.LeftButton = Button<Zorvan::CustomButton>(p, root, "Left", {100, 100});
        ui.RightButton = Button<Zorvan::CustomButton>(p, root, "Right", {200, 100});
        ui.HandBrakeButton = Button<Zorvan::CustomButton>(p, root, "HandBrake", {300, 100});
        ui.BoostButton = Button<Zorvan::CustomButton>(p, root, "Boost", {500, 100});
        ui.BrakeButton = Button<Zorvan::CustomButton>(p, root, "Brake", {600, 100});
        ui.AccelerometrButton = Button<Zorvan::CustomButton>(p, root, "Throttle", {700, 100});
        ui.LightsButton = Button<host::UiButton>(p, root, "Lights", {100, 500});
        ui.LeftTurnButton = Button<host::UiButton>(p, root, "LeftTurn", {200, 500});
        ui.RightTurnButton = Button<host::UiButton>(p, root, "RightTurn", {300, 500});
        ui.AlarmButton = Button<host::UiButton>(p, root, "Alarm", {400, 500});
        ui.TrailerButton = Button<host::UiButton>(p, root, "Trailer", {500, 500});
        ui.ResetCarButton = Button<host::UiButton>(p, root, "ResetCar", {600, 500});
        ui.ChangeViewButton = Button<host::UiButton>(p, root, "ChangeView", {700, 500});
        return p;
    }

    // A player object with the input, bound at once as the game controller binds it.
    Zorvan::UserInput& BuildPlayer(Zorvan::VehicleController* vehicle) {
        host::Node& node = t.host.CreateNode("Player");
        auto* player = node.AddComponent<Zorvan::UserInput>();
        if (vehicle) player->Initialize(vehicle);
        return *player;
    }

    // An 800 x 600 canvas root.
    host::Node& Canvas(const std::string& name) {
        host::Node& root = t.host.CreateNode(name);
        root.AddComponent<host::UiRect>();
        root.AddComponent<host::Canvas>()->ReferenceResolution = {800, 600};
        return root;
    }
    // An 80 x 80 button centred at a screen point, recorded in the panel's centres.
    template <class B>
    B* Button(Panel& p, host::Node& parent, const std::string& name, Vector2 centre) {
        host::Node& n = t.host.CreateNode(name, &parent);
        auto* rect = n.AddComponent<host::UiRect>();
        rect->SizeDelta = {80, 80};
        rect->SetAnchoredPosition(centre - Vector2{400, 300});
        n.AddComponent<host::UiImage>();
        B* button = n.AddComponent<B>();
        button->FadeDuration = 0;
        p.centres[button] = centre;
        return button;
    }

private:
    static host::InputAxisConfig Axis(const std::string& name, KeyCode positive, KeyCode negative) {
        host::InputAxisConfig c;
        c.Name = name;
        c.Positive = positive;
        c.Negative = negative;
        c.Gravity = c.Sensitivity = 1000;
        return c;
    }
};

}  // namespace input_test
