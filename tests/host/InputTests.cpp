/*
 * Drives the input system the way a platform layer would and checks what game code reads back.
 * Tests feed raw key, pad, mouse or touch changes, run a frame so that the input takes them in,
 * then read axes, buttons and touches. Reads therefore describe the last frame run, and a change
 * made after it shows only once another frame has passed. Expected axis values follow from the
 * frame length and the configured rates.
 */
#include "host/input/Input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/core/Component.h"
#include "support/TestHost.h"

namespace {

using host::GamepadAxis;
using host::InputAxisConfig;
using host::KeyCode;
using host::TouchPhase;
using host::Vector2;

constexpr float Frame = 0.02f;

class InputTest : public ::testing::Test {
protected:
    test::TestHost t;
    // Declared after the host because its initialiser uses it. Install takes ownership, so this is
    // only a reference into the host.
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            t.host.Frame(Frame);
    }
};

InputAxisConfig Steering() {
    InputAxisConfig c;
    c.Name = "Horizontal";
    c.Positive = KeyCode::RightArrow;
    c.Negative = KeyCode::LeftArrow;
    c.AltPositive = KeyCode::D;
    c.Sensitivity = 5;  // 0.1 a frame
    c.Gravity = 2.5f;   // 0.05 a frame
    return c;
}

// Keys held from one step to the next, the frames run, and what the axis reads after them.
struct Step {
    std::vector<KeyCode> held;
    int frames;
    float value;
    float raw;
};
struct SmoothingCase {
    const char* name;
    bool snap;
    std::vector<Step> steps;
};

// Steps of one case build on each other. In the first, 1 + 4 frames at 0.1 give 0.5, 7 more would
// give 1.2 but stop at 1, 4 released frames at 0.05 leave 0.8, and 30 more stop at 0 instead of
// going below it. Reversing from 0.5 gives 0.4 without snap, while snap drops to 0 first and gives
// -0.1.
TEST_F(InputTest, KeysRampNamedAxesWithSensitivityAndGravity) {
    const std::vector<SmoothingCase> cases = {
        {"ramp up, clamp at 1, fall back to 0 without overshoot",
         false,
         {{{KeyCode::RightArrow}, 1, 0.1f, 1},
          {{KeyCode::RightArrow}, 4, 0.5f, 1},
          {{KeyCode::RightArrow}, 7, 1, 1},
          {{}, 4, 0.8f, 0},
          {{}, 30, 0, 0}}},
        {"the alternative key drives the same axis", false, {{{KeyCode::D}, 3, 0.3f, 1}}},
        {"reversal without snap passes through",
         false,
         {{{KeyCode::RightArrow}, 5, 0.5f, 1}, {{KeyCode::LeftArrow}, 1, 0.4f, -1}}},
        {"reversal with snap restarts from 0",
         true,
         {{{KeyCode::RightArrow}, 5, 0.5f, 1}, {{KeyCode::LeftArrow}, 1, -0.1f, -1}}},
        {"opposite keys together cancel and let gravity act",
         true,
         {{{KeyCode::RightArrow}, 5, 0.5f, 1}, {{KeyCode::RightArrow, KeyCode::LeftArrow}, 2, 0.4f, 0}}},
    };
    for (const SmoothingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so that smoothing starts from 0 and no key is left held.
        test::TestHost fresh;
        host::Input& in = fresh.host.Install(std::make_unique<host::Input>(fresh.host));
        InputAxisConfig config = Steering();
        config.Snap = c.snap;
        in.SetAxes({config});
        std::vector<KeyCode> down;
        for (const Step& s : c.steps) {
            // A key held in two steps in a row is released and pressed again with no frame
            // between, which must not disturb the ramp: the right arrow still climbs from 0.1 to
            // 0.5.
            for (KeyCode k : down)
                in.SetKey(k, false);
            for (KeyCode k : s.held)
                in.SetKey(k, true);
            down = s.held;
            for (int i = 0; i < s.frames; ++i)
                fresh.host.Frame(Frame);
            EXPECT_NEAR(in.GetAxis("Horizontal"), s.value, 1e-5f);
            EXPECT_EQ(in.GetAxisRaw("Horizontal"), s.raw);
        }
    }
}

// Past the dead zone the rest of the range is stretched back to 0..1: a stick at 0.5 with a dead
// zone of 0.2 reads (0.5 - 0.2) / 0.8 = 0.375, and -0.7 reads -0.625. Input beyond the range is
// clamped, so 2 reads 1. The button looks at the size of the result, whatever its sign: 0.375 does
// not hold it, 0.5 does.
TEST_F(InputTest, GamepadAxesReadThroughTheDeadZoneWithoutSmoothing) {
    InputAxisConfig c;
    c.Name = "Horizontal";
    c.Axis = GamepadAxis::LeftX;
    c.Dead = 0.2f;
    InputAxisConfig inverted = c;
    inverted.Name = "Inverted";
    inverted.Invert = true;
    InputAxisConfig pedal;
    pedal.Name = "Vertical";
    pedal.Axis = GamepadAxis::RightTrigger;
    pedal.NegativeAxis = GamepadAxis::LeftTrigger;
    pedal.Dead = 0;
    input.SetAxes({c, inverted, pedal});
    // The caller's id for the device, which may be negative; ConnectGamepad answers with the
    // player index, counted from 1.
    const int pad = -1;
    EXPECT_EQ(input.ConnectGamepad(pad, "pad"), 1);

    struct Case {
        float stick;
        float expected;
        bool held;
    };
    for (const Case& k :
         {Case{0.1f, 0, false}, Case{0.2f, 0, false}, Case{0.5f, 0.375f, false}, Case{0.6f, 0.5f, true},
          Case{-0.7f, -0.625f, true}, Case{-1, -1, true}, Case{2, 1, true}}) {
        SCOPED_TRACE(k.stick);
        input.SetGamepadAxis(pad, GamepadAxis::LeftX, k.stick);
        Frames(1);
        EXPECT_NEAR(input.GetAxis("Horizontal"), k.expected, 1e-5f);
        EXPECT_NEAR(input.GetAxisRaw("Horizontal"), k.expected, 1e-5f);
        EXPECT_NEAR(input.GetAxis("Inverted"), -k.expected, 1e-5f);
        EXPECT_EQ(input.GetButton("Horizontal"), k.held);
    }

    input.SetGamepadAxis(pad, GamepadAxis::RightTrigger, 0.75f);
    input.SetGamepadAxis(pad, GamepadAxis::LeftTrigger, 1);
    Frames(1);
    // The negative axis is subtracted from the positive one: 0.75 - 1 = -0.25.
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), -0.25f);
}

TEST_F(InputTest, DownAndUpLastExactlyTheFrameOfTheChange) {
    InputAxisConfig gear;
    gear.Name = "NextGear";
    gear.Positive = KeyCode::E;
    input.SetAxes({gear});

    // Held over frames 1-3, released before frame 4.
    std::vector<std::string> seen;
    for (int frame = 1; frame <= 5; ++frame) {
        if (frame == 1) input.SetKey(KeyCode::E, true);
        if (frame == 4) input.SetKey(KeyCode::E, false);
        Frames(1);
        // One string per frame: capitals are read through the named button, small letters through
        // the key itself, in the order down, held, up. Both ways must agree in each frame.
        seen.push_back(std::string(input.GetButtonDown("NextGear") ? "D" : "-") +
                       (input.GetButton("NextGear") ? "H" : "-") +
                       (input.GetButtonUp("NextGear") ? "U" : "-") +
                       (input.GetKeyDown(KeyCode::E) ? "d" : "-") + (input.GetKey(KeyCode::E) ? "h" : "-") +
                       (input.GetKeyUp(KeyCode::E) ? "u" : "-"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"DH-dh-", "-H--h-", "-H--h-", "--U--u", "------"}));

    // Pressed and released between two frames: still one frame down, then one frame up.
    input.SetKey(KeyCode::E, true);
    input.SetKey(KeyCode::E, false);
    Frames(1);
    EXPECT_TRUE(input.GetButtonDown("NextGear"));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::E));
    Frames(1);
    EXPECT_TRUE(input.GetButtonUp("NextGear"));
    EXPECT_FALSE(input.GetButton("NextGear"));
}

// Counts the fixed steps that saw the button go down.
class FixedReader : public host::Component {
public:
    FixedReader(host::Node& node, host::Input& input) : Component(node), input_(input) {}
    void FixedUpdate() override { downs += input_.GetButtonDown("HandBrake") ? 1 : 0; }
    int downs = 0;

private:
    host::Input& input_;
};

TEST_F(InputTest, FixedStepsSeeTheFramesState) {
    InputAxisConfig brake;
    brake.Name = "HandBrake";
    brake.Positive = KeyCode::Space;
    input.SetAxes({brake});
    auto* reader = t.host.CreateNode("reader").AddComponent<FixedReader>(input);
    input.SetKey(KeyCode::Space, true);
    // 0.07 s holds three steps of 0.02 and leaves 0.01, clear of a rounding edge. The next frame
    // runs a fixed step too, but by then the button is no longer newly down, so the count stays at
    // 3.
    t.host.Frame(3.5f * Frame);  // three fixed steps in one frame
    EXPECT_EQ(reader->downs, 3);
    Frames(1);
    EXPECT_EQ(reader->downs, 3);
}

TEST_F(InputTest, UnknownNamesReadZeroAndAreReportedOnce) {
    EXPECT_EQ(input.GetAxis("Nitro"), 0);
    EXPECT_FALSE(input.GetButtonDown("Nitro"));
    EXPECT_FALSE(input.SetAxisOverride("Nitro", 1.0f));
    // Two different reads and a refused override use the same unknown name, and together they log
    // a single error.
    EXPECT_EQ(t.Errors(), (std::vector<std::string>{"Input axis 'Nitro' is not set up"}));
}

TEST_F(InputTest, OverridesReadExactlyAndHoldTheButton) {
    input.SetAxes({Steering()});
    input.SetKey(KeyCode::RightArrow, true);
    ASSERT_TRUE(input.SetAxisOverride("Horizontal", -0.25f));
    Frames(1);
    EXPECT_EQ(input.GetAxis("Horizontal"), -0.25f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -0.25f);
    EXPECT_TRUE(input.GetButtonDown("Horizontal"));
    input.SetAxisOverride("Horizontal", std::nullopt);
    Frames(1);
    // The right arrow stayed down for two frames, one under the override and one after it: 2 * 0.1
    // = 0.2. A ramp paused by the override would read 0.1.
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.2f, 1e-5f);  // the keys' smoothing kept running
}

TEST_F(InputTest, PadsTakeTheLowestFreePlayerIndexAndBindByPlayer) {
    InputAxisConfig p2;
    p2.Name = "Boost";
    p2.GamepadPositive = KeyCode::GamepadB;
    p2.Player = 2;
    input.SetAxes({p2});
    int changes = 0;
    auto watch = input.OnGamepadsChanged.Subscribe([&] { ++changes; });

    EXPECT_EQ(input.ConnectGamepad(10, "first"), 1);
    EXPECT_EQ(input.ConnectGamepad(11, "second"), 2);
    EXPECT_EQ(input.ConnectGamepad(10, "first"), 1);  // already known
    input.SetGamepadButton(10, KeyCode::GamepadB, true);
    Frames(1);
    EXPECT_TRUE(input.GetKey(KeyCode::GamepadB));  // any pad
    EXPECT_TRUE(input.GetGamepadButton(1, KeyCode::GamepadB));
    EXPECT_FALSE(input.GetButton("Boost"));  // player 2's only

    input.SetGamepadButton(11, KeyCode::GamepadB, true);
    Frames(1);
    EXPECT_TRUE(input.GetButtonDown("Boost"));

    input.DisconnectGamepad(10);
    EXPECT_EQ(input.ConnectGamepad(12, "third"), 1);  // takes the place the first left
    Frames(1);
    // The new pad takes over the player index but not the button state: the first pad was
    // disconnected with B still down.
    EXPECT_FALSE(input.GetGamepadButton(1, KeyCode::GamepadB));
    EXPECT_TRUE(input.GetButton("Boost"));
    // Three connections and one disconnection; connecting pad 10 a second time raises nothing.
    EXPECT_EQ(changes, 4);
    ASSERT_EQ(input.Gamepads().size(), 2u);
    // The list keeps connection order rather than player order: the third pad is player 1 yet
    // comes last.
    EXPECT_EQ(input.Gamepads()[0].name, "second");
}

std::string Phases(const host::Input& input) {
    std::string out;
    // The phase's number picks the letter, so the enum has to keep this order: begun, moved,
    // stationary, ended, cancelled. Touches are written in the order the input lists them.
    for (const host::Touch& touch : input.Touches())
        out += std::to_string(touch.fingerId) + "BMSEC"[static_cast<int>(touch.phase)] + " ";
    return out;
}

TEST_F(InputTest, MouseEmulatesFingerZeroOnlyWhenAsked) {
    input.SetMousePosition({10, 20});
    input.SetMouseButton(0, true);
    Frames(1);
    EXPECT_FALSE(input.TouchSupported());
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    // Released before emulation is switched on, so the press below is a new one and starts a
    // touch.
    input.SetMouseButton(0, false);
    Frames(1);

    input.SetTouchEmulation(true);
    EXPECT_TRUE(input.TouchSupported());
    input.SetMouseButton(0, true);
    Frames(1);
    EXPECT_EQ(Phases(input), "0B ");
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{10, 20}));
    input.SetMousePosition({15, 18});
    Frames(1);
    EXPECT_EQ(Phases(input), "0M ");
    // Movement since the previous frame: 15 - 10 = 5 and 18 - 20 = -2.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{5, -2}));
    Frames(1);
    EXPECT_EQ(Phases(input), "0S ");
    input.SetMouseButton(0, false);
    Frames(1);
    EXPECT_EQ(Phases(input), "0E ");
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{15, 18}));
    Frames(1);
    EXPECT_EQ(Phases(input), "");
}

// The question the touch panel and the game controller both ask, answered below either of them.
TEST_F(InputTest, TouchPlatformIsAskedOfTheHostsInput) {
    test::TestHost bare;
    EXPECT_FALSE(host::IsTouchPlatform(bare.host));
    EXPECT_FALSE(host::IsTouchPlatform(t.host));
    input.SetTouchPlatform(true);
    EXPECT_TRUE(host::IsTouchPlatform(t.host));
    input.SetTouchPlatform(false);
    input.SetTouchEmulation(true);
    EXPECT_TRUE(host::IsTouchPlatform(t.host));
}

TEST_F(InputTest, TouchesKeepTheirOrderAndEveryPhaseIsSeen) {
    input.SetTouch(3, {1, 1});
    input.SetTouch(1, {2, 2});
    Frames(1);
    // Order is that of first contact, not of the finger id.
    EXPECT_EQ(Phases(input), "3B 1B ");
    // A tap inside one frame: begins, then ends in the next frame.
    input.SetTouch(5, {4, 4});
    input.EndTouch(5);
    input.SetTouch(1, {3, 2});
    Frames(1);
    EXPECT_EQ(Phases(input), "3S 1M 5B ");
    Frames(1);
    EXPECT_EQ(Phases(input), "3S 1S 5E ");
    // Fingers 3 and 1 are still down and end as cancelled, not as ended. Finger 5 had its end
    // phase in the frame before and is no longer listed.
    input.ReleaseAll();
    Frames(1);
    EXPECT_EQ(Phases(input), "3C 1C ");
    Frames(1);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(InputTest, ScrollCountsForOneFrame) {
    input.AddMouseScroll({0, 1});
    input.AddMouseScroll({0, 2});
    Frames(1);
    EXPECT_EQ(input.MouseScrollDelta(), (Vector2{0, 3}));
    Frames(1);
    EXPECT_EQ(input.MouseScrollDelta(), (Vector2{}));
}

}  // namespace
