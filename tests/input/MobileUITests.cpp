// The touch panel's queries, its driving buttons and the sliding drawer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/InputScene.h"
#include "input/touch/MobileButtonsPanel.h"

namespace input_test {
namespace {

using Zorvan::MobileUI;

// Equality covers all six flags, so a test that expects one button also checks that the other five
// are silent.
struct Queries {
    bool left = false, right = false, throttle = false, brake = false, boost = false, handBrake = false;
    bool operator==(const Queries&) const = default;
};
// Lets a failed comparison print the flags by name. It sits in the namespace of Queries so that
// GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Queries& q) {
    return os << "left " << q.left << " right " << q.right << " throttle " << q.throttle << " brake "
              << q.brake << " boost " << q.boost << " handbrake " << q.handBrake;
}
// The values fill Queries by position. All six are bools, so a swapped pair would still compile:
// keep this order equal to the member order.
Queries Read() {
    return {MobileUI::LeftButtonPressed(),         MobileUI::RightButtonPressed(),
            MobileUI::AccelerometrButtonPressed(), MobileUI::BrakeButtonPressed(),
            MobileUI::BoostButtonPressed(),        MobileUI::HandBrakeButtonPressed()};
}
constexpr Queries None{};

TEST(MobileUITest, WithoutAPanelEveryQueryIsFalse) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    // The point where BuildPanel would centre the left button. No panel is built here, so the
    // touch has nothing to press.
    s.input.SetTouch(0, {100, 100});
    s.Frames(1);
    EXPECT_EQ(Read(), None);
}

TEST(MobileUITest, OnADesktopThePanelHidesButStaysTheInstance) {
    InputScene s;
    Panel panel = s.BuildPanel();
    // The mouse is held right on the throttle button, so the false answers come from the hidden
    // panel and not from a press that missed.
    s.input.SetMousePosition(panel.At(panel.ui->AccelerometrButton));
    s.input.SetMouseButton(0, true);
    s.Frames(2);
    EXPECT_FALSE(panel.ui->GetNode().ActiveSelf());
    EXPECT_EQ(MobileUI::Instance(), panel.ui);
    EXPECT_EQ(Read(), None);
}

TEST(MobileUITest, OnATouchPlatformThePanelShowsAndEachButtonAnswersItsQuery) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    const MobileUI& ui = *panel.ui;
    // Each case names the one flag its button sets; the designated initialisers leave the rest
    // false.
    struct Case {
        Zorvan::CustomButton* button;
        Queries expected;
    };
    const std::vector<Case> cases = {
        {ui.LeftButton, {.left = true}},
        {ui.RightButton, {.right = true}},
        {ui.AccelerometrButton, {.throttle = true}},
        {ui.BrakeButton, {.brake = true}},
        {ui.BoostButton, {.boost = true}},
        {ui.HandBrakeButton, {.handBrake = true}},
    };
    for (const Case& c : cases) {
        s.input.SetTouch(0, panel.At(c.button));
        s.Frames(1);
        EXPECT_TRUE(ui.GetNode().ActiveInHierarchy());
        EXPECT_EQ(Read(), c.expected) << c.button->GetNode().Name();
        // The finger is lifted and a frame passes before the next case, so each button gets a
        // fresh press although the finger number is the same.
        s.input.EndTouch(0);
        s.Frames(1);
        EXPECT_EQ(Read(), None);
    }
}

// One finger wanders over the panel. The pedals hold from the press to the lift wherever the
// finger goes; boost follows the finger.
TEST(MobileUITest, PedalsHoldUntilTheFingerLiftsWhileBoostFollowsTheFinger) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    const Vector2 boost = panel.At(panel.ui->BoostButton);
    const Vector2 brake = panel.At(panel.ui->BrakeButton);
    const Vector2 throttle = panel.At(panel.ui->AccelerometrButton);
    struct Step {
        const char* what;
        Vector2 at;
        bool lift;
        Queries expected;
    };
    // Each row continues from the one before. Sliding on to the brake gives nothing because a
    // pedal needs a press that begins on it, while boost answers as soon as the finger is over it,
    // even when the throttle still holds that finger.
    const std::vector<Step> steps = {
        {"down on boost", boost, false, {.boost = true}},
        {"slid off boost", Panel::Empty, false, None},
        {"back on boost, no new press", boost, false, {.boost = true}},
        {"slid on to the brake", brake, false, None},
        {"lifted", brake, true, None},
        {"down on the throttle", throttle, false, {.throttle = true}},
        {"slid off the throttle", Panel::Empty, false, {.throttle = true}},
        {"slid from the throttle on to boost", boost, false, {.throttle = true, .boost = true}},
        {"lifted on boost", boost, true, None},
    };
    for (const Step& step : steps) {
        s.input.SetTouch(0, step.at);
        // The move and the lift fall in the same frame, and the queries must already be false in
        // that frame.
        if (step.lift) s.input.EndTouch(0);
        s.Frames(1);
        EXPECT_EQ(Read(), step.expected) << step.what;
    }
}

TEST(MobileUITest, BoostStaysWhileAnyFingerRestsOnItAndEndsWhenItHides) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    const Vector2 boost = panel.At(panel.ui->BoostButton);
    s.input.SetTouch(0, boost);
    // Ten units off centre is still well inside the 80 x 80 button, so both fingers rest on boost.
    s.input.SetTouch(1, boost + Vector2{10, 10});
    s.Frames(1);
    // One finger leaves while the other stays. A button that kept a single inside flag and cleared
    // it on any exit would fail the next check.
    s.input.SetTouch(1, Panel::Empty);
    s.Frames(1);
    EXPECT_TRUE(MobileUI::BoostButtonPressed()) << "the first finger is still on it";
    // Hidden with the first finger still down on it, so no lift or slide ends the boost: hiding
    // alone must clear both the query and the inside state.
    panel.ui->BoostButton->GetNode().SetActive(false);
    s.Frames(1);
    EXPECT_FALSE(MobileUI::BoostButtonPressed());
    EXPECT_FALSE(panel.ui->BoostButton->IsPointerInside());
}

// ---- The drawer ----

struct Drawer {
    Zorvan::MobileButtonsPanel* panel;
    host::UiRect* rect;
    host::UiButton* open;
    host::UiButton* close;
    // Used only for its map of button centres, so its ui pointer stays null.
    Panel buttons;
    float Y() const { return rect->AnchoredPosition().y; }
};

// A 300-unit drawer: closed at 110, open at -190, at the default 1000 units per second.
Drawer BuildDrawer(InputScene& s) {
    Drawer d;
    host::Host::AwakeBatch batch(s.t.host);
    host::Node& canvas = s.Canvas("Canvas");
    host::Node& node = s.t.host.CreateNode("Drawer", &canvas);
    d.rect = node.AddComponent<host::UiRect>();
    // Starts at y = 0, neither open nor closed, so a test can see the panel move itself to 110.
    // The x of -100 must survive that.
    d.rect->SetAnchoredPosition({-100, 0});
    // The buttons are children of the canvas and not of the drawer, so they keep their screen
    // points while it slides.
    d.open = s.Button<host::UiButton>(d.buttons, canvas, "Open", {100, 500});
    d.close = s.Button<host::UiButton>(d.buttons, canvas, "Close", {200, 500});
    d.panel = node.AddComponent<Zorvan::MobileButtonsPanel>();
    d.panel->CloseY = 110;
    d.panel->OpenY = -190;
    // RectTR is left unset here: the panel finds the rectangle on its own node.
    d.panel->OpenButton = d.open;
    d.panel->CloseButton = d.close;
    return d;
}

TEST(MobileButtonsPanelTest, StartsClosedWithOnlyTheOpenButtonAndStaysClosed) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Drawer d = BuildDrawer(s);
    s.Frames(1);
    EXPECT_EQ(d.panel->RectTR.Get(), d.rect);
    EXPECT_FLOAT_EQ(d.Y(), 110);
    EXPECT_FLOAT_EQ(d.rect->AnchoredPosition().x, -100);
    EXPECT_TRUE(d.open->GetNode().ActiveSelf());
    EXPECT_FALSE(d.close->GetNode().ActiveSelf());
    // Ten frames are 200 units of travel, so a target that started open would have carried the
    // drawer from 110 to -90.
    s.Frames(10);
    EXPECT_FLOAT_EQ(d.Y(), 110) << "the slide target starts closed";
    EXPECT_FLOAT_EQ(d.panel->TargetY, 110);
}

TEST(MobileButtonsPanelTest, SlidesAtItsSpeedAndReversesFromWhereItIs) {
    InputScene s;
    Drawer d = BuildDrawer(s);
    s.Frames(1);
    enum Command { Keep, Open, Close };
    struct Step {
        Command command;
        int frames;
        float y;
        const char* what;
    };
    // At 20 units a frame: 110 to 90, then 14 frames of 20 reach -190. Five closing frames give
    // -90, one opening frame -110 and four more -190 again. The last 15 frames cover the full 300
    // units back to 110.
    const std::vector<Step> steps = {
        {Open, 1, 90, "20 units a 0.02 s frame"},
        {Keep, 14, -190, "open after 0.3 s"},
        {Keep, 3, -190, "and no further"},
        {Close, 5, -90, "closing"},
        {Open, 1, -110, "opened again half way: back from there"},
        {Keep, 4, -190, ""},
        {Close, 15, 110, "closed"},
    };
    for (const Step& step : steps) {
        // The command is given once, before the frames run. Keep sends nothing, so the drawer goes
        // on towards its last target.
        if (step.command == Open) d.panel->Open();
        if (step.command == Close) d.panel->Close();
        s.Frames(step.frames);
        EXPECT_FLOAT_EQ(d.Y(), step.y) << step.what;
    }
}

TEST(MobileButtonsPanelTest, ItsButtonsOpenAndCloseItAndSwapPlaces) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Drawer d = BuildDrawer(s);
    s.Frames(1);
    s.Tap(d.buttons.At(d.open));
    EXPECT_FLOAT_EQ(d.panel->TargetY, -190);
    EXPECT_FALSE(d.open->GetNode().ActiveSelf());
    EXPECT_TRUE(d.close->GetNode().ActiveSelf());
    s.Tap(d.buttons.At(d.open));  // hidden now: nothing to click
    EXPECT_FLOAT_EQ(d.panel->TargetY, -190);
    s.Tap(d.buttons.At(d.close));
    EXPECT_FLOAT_EQ(d.panel->TargetY, 110);
    EXPECT_TRUE(d.open->GetNode().ActiveSelf());
    EXPECT_FALSE(d.close->GetNode().ActiveSelf());
}

TEST(MobileButtonsPanelTest, WithoutARectangleItSaysSoAndStillSwitchesButtons) {
    InputScene s;
    Drawer d = BuildDrawer(s);
    // From here on d.rect dangles, so this test must not call d.Y().
    s.t.host.Destroy(*d.rect);
    s.Frames(2);
    d.panel->Open();
    s.Frames(1);
    // Compares the whole error list, so the message has to come exactly once over three frames and
    // a call to Open.
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{"[Drawer] MobileButtonsPanel without UiRect"});
    EXPECT_TRUE(d.close->GetNode().ActiveSelf());
}

}  // namespace
}  // namespace input_test
