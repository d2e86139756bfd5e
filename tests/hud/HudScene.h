/*
 * Builds the world the HUD tests run in: a car host with a JSON settings file behind it, and a
 * hand-made widget tree with a CarStateUI on its root. A test constructs the scene, builds a car
 * and a display, sets the car's state, steps frames and then reads the widgets through the
 * pointers in Display. The two free predicates compare what the display wrote, needle rotations
 * and colours, within a tolerance. Settings are written and installed in the constructor, so they
 * are in place before any display exists.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/scene/JsonResources.h"
#include "foundation/RegisterFoundationComponents.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Color.h"
#include "host/math/Quaternion.h"
#include "host/ui/Canvas.h"
#include "host/ui/RegisterUiComponents.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "hud/CarStateUI.h"
#include "support/CarFixture.h"

namespace hud_test {

inline constexpr host::Color kWhite{1, 1, 1, 1};
// Pure red, green and blue, so a blend shows each colour's share in its own channel: halfway from
// low to medium is (0.5, 0.5, 0, 1).
inline constexpr host::Color kLowRpm{1, 0, 0, 1};
inline constexpr host::Color kMediumRpm{0, 1, 0, 1};
inline constexpr host::Color kHighRpm{0, 0, 1, 1};
inline constexpr host::Color kFullHP{1, 1, 1, 1};
inline constexpr host::Color kHighHP{0, 1, 0, 1};
inline constexpr host::Color kLowHP{1, 0, 0, 1};
// The one colour here that is not opaque, so a blend towards it moves alpha as well: halfway from
// low it is (0.5, 0, 0, 0.75).
inline constexpr host::Color kDeadHP{0, 0, 0, 0.5f};
inline constexpr host::Color kIconColor{0.9f, 0.5f, 0.1f, 1};

// The overlay's widgets, as a player template would author them.
struct Display {
    // Plain pointers into nodes that live in the scene's host. They dangle once the scene ends or
    // a node is destroyed.
    host::Node* root = nullptr;
    Zorvan::CarStateUI* ui = nullptr;
    host::UiText* speed = nullptr;
    host::UiText* gear = nullptr;
    host::UiText* units = nullptr;
    host::UiImage* gearCircle = nullptr;
    host::UiImage* arrow = nullptr;
    host::Node* arrowPivot = nullptr;
    host::UiImage* fill = nullptr;
    host::Node* turbo = nullptr;
    host::Node* turboArrow = nullptr;
    host::Node* boost = nullptr;
    host::UiImage* boostFill = nullptr;
    // These three stay null when the display is built without its optional icons.
    host::UiImage* abs = nullptr;
    host::UiImage* tcs = nullptr;
    host::UiImage* handbrake = nullptr;
    host::Node* diagram = nullptr;
    host::UiImage* wheelRef = nullptr;
    host::UiImage* engine = nullptr;

    // Both operators reach the CarStateUI, so a test writes its fields as d->Field. A const
    // Display still gives a mutable component.
    Zorvan::CarStateUI& operator*() const { return *ui; }
    Zorvan::CarStateUI* operator->() const { return ui; }
};

// The signed angle about the local forward axis a needle pivot is turned by.
inline bool NeedleAt(const host::Node& pivot, float degrees) {
    // Compares the whole local rotation, so a pivot that also tilted about another axis does not
    // match.
    return host::Approximately(pivot.LocalRotation(),
                               host::Quaternion::AngleAxis(degrees, host::Vector3::Forward()), 0.01f);
}

// Alpha is compared like the other channels, and a difference of exactly the tolerance still
// passes.
inline bool Near(const host::Color& a, const host::Color& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        if (host::Mathf::Abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// A car host (test::CarFixture) with the game settings in a given measurement system (none:
// no resources at all), plus the display's widgets under a canvas.
class HudScene : public test::CarFixture {
public:
    // The measurement system is spliced into the JSON unescaped, so it must hold no quotes or
    // backslashes. Pass std::nullopt to go without settings.
    explicit HudScene(bool physics = false, std::optional<std::string> measurementSystem = "KM")
        : test::CarFixture(physics) {
        host::RegisterUiComponents(t.Registry());  // the wheel icons are copies of their template
        if (measurementSystem) {
            // For "KM" the file reads {"GameSettings": {"EnumMeasurementSystem": "KM"}}.
            assets_.Write("Settings.json",
                          R"({"GameSettings": {"EnumMeasurementSystem": ")" + *measurementSystem + "\"}}");
            Zorvan::RegisterFoundationComponents(t.Registry());
            engine::JsonResources::Install(t.host, assets_.Root());
        }
    }

    float Dt() { return t.host.GetTime().FixedDeltaTime(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            t.Frame();
    }

    // A car whose drivetrain stands still, so the test sets its state by hand.
    test::TestCar FrozenCar(std::function<void(Zorvan::CarController&)> configure = {}) {
        test::TestCar c = BuildCar({.configure = std::move(configure)});
        // Switched off only after BuildCar returns, so the car is put together with its controller
        // enabled.
        c.car->SetEnabled(false);
        return c;
    }

    Display BuildDisplay(bool optionalIcons = true) {
        Display d;
        // Spans the whole function, so the components can wake with the references assigned at the
        // end already in place.
        host::Host::AwakeBatch batch(t.host);
        host::Node& root = t.host.CreateNode("Player");
        root.AddComponent<host::Canvas>();
        root.AddComponent<host::UiRect>();
        d.root = &root;
        d.ui = root.AddComponent<Zorvan::CarStateUI>();
        Zorvan::CarStateUI& ui = *d.ui;

        d.speed = Widget<host::UiText>("Speed", &root);
        // A placeholder that no speed reading would produce, so a test can tell an untouched text
        // from a written one.
        d.speed->Text = "speed";
        d.gear = Widget<host::UiText>("Gear", &root);
        d.gear->Text = "-";
        d.gear->Color = kWhite;
        d.units = Widget<host::UiText>("Units", &root);
        d.gearCircle = Widget<host::UiImage>("GearCircle", &root);
        d.gearCircle->Color = kWhite;
        // The arrow hangs under a bare pivot node: turning the pivot swings the image, whose own
        // rotation stays as it was.
        d.arrowPivot = &t.host.CreateNode("ArrowPivot", &root);
        d.arrow = Widget<host::UiImage>("Arrow", d.arrowPivot);
        d.arrow->Color = kWhite;
        d.fill = Widget<host::UiImage>("Fill", &root);
        d.turbo = &t.host.CreateNode("Turbo", &root);
        // A child of the turbo group, so hiding the group hides the needle too.
        d.turboArrow = &t.host.CreateNode("TurboArrow", d.turbo);
        d.boost = &t.host.CreateNode("Boost", &root);
        d.boostFill = Widget<host::UiImage>("BoostFill", d.boost);
        if (optionalIcons) {
            d.abs = Widget<host::UiImage>("ABS", &root);
            d.tcs = Widget<host::UiImage>("TCS", &root);
            d.handbrake = Widget<host::UiImage>("Handbrake", &root);
            for (host::UiImage* icon : {d.abs, d.tcs, d.handbrake}) {
                icon->Color = kIconColor;
                // A white label under the tinted icon lets a test see whether a colour change
                // reaches the icon's children.
                Widget<host::UiText>("Label", &icon->GetNode())->Color = kWhite;
            }
        }
        d.diagram = &t.host.CreateNode("Diagram", &root);
        d.diagram->AddComponent<host::UiRect>();
        d.wheelRef = Widget<host::UiImage>("Wheel", d.diagram);
        d.engine = Widget<host::UiImage>("Engine", d.diagram);

        ui.CurrentSpeedText = d.speed;
        ui.CurrentGearText = d.gear;
        ui.MeasurementUnits = d.units;
        ui.GearCircleImage = d.gearCircle;
        ui.ArrowImage = d.arrow;
        ui.ArrowRotateTransform = d.arrowPivot;
        ui.FillTachometrImage = d.fill;
        ui.LowRpmColor = kLowRpm;
        ui.MediumRpmColor = kMediumRpm;
        ui.HighRpmColor = kHighRpm;
        ui.TurboStateGO = d.turbo;
        ui.TurboArrowTransform = d.turboArrow;
        ui.BoostStateGO = d.boost;
        ui.BoostFillImage = d.boostFill;
        // Without the optional icons these assignments pass null, which is how a template lacking
        // them looks to the display.
        ui.ABSIcon = d.abs;
        ui.TCSIcon = d.tcs;
        ui.HandbrakeIcon = d.handbrake;
        ui.WheelImageRef = d.wheelRef;
        ui.EngineImage = d.engine;
        ui.FullHPPartColor = kFullHP;
        ui.HightHPPartColor = kHighHP;
        ui.LowHPPartColor = kLowHP;
        ui.DeadPartColor = kDeadHP;
        return d;
    }

private:
    // Holds the folder the resources are installed from, so it has to last as long as the scene.
    test::TempAssets assets_;

    // Adds the rectangle before the graphic and returns the graphic. Its node is reached through
    // GetNode().
    template <class T>
    T* Widget(const std::string& name, host::Node* parent) {
        host::Node& node = t.host.CreateNode(name, parent);
        node.AddComponent<host::UiRect>();
        return node.AddComponent<T>();
    }
};

}  // namespace hud_test
