/*
 * Feeds hand-built SDL events to engine::SdlInput and checks what host::Input reports once a host
 * frame has passed. The fixture wires a test host, its Input and an SdlInput together, and small
 * helpers fill in one event each and hand it straight to Handle, so no window or device is needed.
 * Results are read after Frame(), because presses, releases and touch phases are reported per
 * frame. The last test takes the longer road instead: it pushes events onto SDL's own queue and
 * lets PumpEvents deliver them through the installed Platform.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/Platform.h"
#include "engine/platform/VirtualGamepad.h"
#include "host/input/Input.h"
#include "support/TestHost.h"

namespace {

using host::KeyCode;
using host::TouchPhase;
using host::Vector2;

TEST(SdlInput, ScancodesMapToKeyCodes) {
    struct Case {
        SDL_Scancode scancode;
        KeyCode key;
    };
    // Keypad keys and their main-row twins have separate codes, so both sides are listed. F13
    // stands for a scancode without a counterpart, which must come out as None.
    for (const Case& c : {
             Case{SDL_SCANCODE_KP_PLUS, KeyCode::KeypadPlus},
             Case{SDL_SCANCODE_KP_MINUS, KeyCode::KeypadMinus},
             Case{SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter},
             Case{SDL_SCANCODE_KP_0, KeyCode::Keypad0},
             Case{SDL_SCANCODE_KP_1, KeyCode::Keypad1},
             Case{SDL_SCANCODE_KP_9, KeyCode::Keypad9},
             Case{SDL_SCANCODE_MINUS, KeyCode::Minus},
             Case{SDL_SCANCODE_EQUALS, KeyCode::Equals},
             Case{SDL_SCANCODE_0, KeyCode::Alpha0},
             Case{SDL_SCANCODE_1, KeyCode::Alpha1},
             Case{SDL_SCANCODE_9, KeyCode::Alpha9},
             Case{SDL_SCANCODE_A, KeyCode::A},
             Case{SDL_SCANCODE_Z, KeyCode::Z},
             Case{SDL_SCANCODE_F1, KeyCode::F1},
             Case{SDL_SCANCODE_F2, KeyCode::F2},
             Case{SDL_SCANCODE_F12, KeyCode::F12},
             Case{SDL_SCANCODE_UP, KeyCode::UpArrow},
             Case{SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
             Case{SDL_SCANCODE_ESCAPE, KeyCode::Escape},
             Case{SDL_SCANCODE_RETURN, KeyCode::Return},
             Case{SDL_SCANCODE_SPACE, KeyCode::Space},
             Case{SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
             Case{SDL_SCANCODE_RCTRL, KeyCode::RightControl},
             Case{SDL_SCANCODE_LALT, KeyCode::LeftAlt},
             Case{SDL_SCANCODE_F13, KeyCode::None},
         }) {
        EXPECT_EQ(engine::SdlInput::KeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
    }
}

class SdlInputTest : public ::testing::Test {
protected:
    // The 600 is what the y flips below subtract from, and finger positions are scaled by both
    // numbers.
    SdlInputTest() { sdl.SetScreenSize(800, 600); }

    test::TestHost t;
    // Members are built in declaration order, so the host already has its Input when sdl is
    // constructed from it.
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));
    engine::SdlInput sdl{t.host};

    void Key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat ? 1 : 0;
        sdl.Handle(e);
    }
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: motion and button events keep x and y in different structs, so the
        // coordinates must go into the one that matches the type.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        sdl.Handle(e);
    }
    // SDL gives finger positions as fractions of the window, 0 to 1 with y growing downwards, not
    // as pixels.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        sdl.Handle(e);
    }
    void Frame() { t.Frame(); }
};

TEST_F(SdlInputTest, KeyEventsBuildTheStateAndRepeatsChangeNothing) {
    Key(SDL_SCANCODE_KP_PLUS, true);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::KeypadPlus));
    EXPECT_FALSE(input.GetKey(KeyCode::Equals));
    // SDL reports auto-repeat as a further SDL_KEYDOWN with the repeat flag set. The key stays
    // held, but no second GetKeyDown may come of it.
    Key(SDL_SCANCODE_KP_PLUS, true, true);
    Frame();
    EXPECT_TRUE(input.GetKey(KeyCode::KeypadPlus));
    EXPECT_FALSE(input.GetKeyDown(KeyCode::KeypadPlus));
    Key(SDL_SCANCODE_KP_PLUS, false);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::KeypadPlus));

    // Focus lost mid-press: the key must not stay stuck down.
    Key(SDL_SCANCODE_W, true);
    // The press gets a frame of its own, so that the release seen later can only come from the
    // focus event.
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.Handle(focus);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
}

TEST_F(SdlInputTest, MouseYIsFlippedToCountFromTheBottom) {
    Mouse(SDL_MOUSEMOTION, 10, 20);
    Mouse(SDL_MOUSEBUTTONDOWN, 12, 0);
    Frame();
    // The button event carries its own position, which replaces the one from the motion before it:
    // y = 600 - 0 = 600, not 600 - 20 = 580.
    EXPECT_EQ(input.MousePosition(), (Vector2{12, 600}));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(SdlInputTest, TouchOptionTurnsTheMouseIntoFingerZero) {
    input.SetTouchEmulation(true);
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{100, 500}));
    Mouse(SDL_MOUSEMOTION, 110, 90);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The mouse went from (100, 100) to (110, 90) in SDL's terms, which is (100, 500) to (110,
    // 510) after the flip, so moving up gives a positive y delta.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{10, 10}));
    Mouse(SDL_MOUSEBUTTONUP, 110, 90);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is listed for exactly one frame and is gone in the next.
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST_F(SdlInputTest, FingersGetSmallIdsThatAreReusedAfterLifting) {
    Finger(SDL_FINGERDOWN, 7001, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 7002, 0.1f, 0.1f);
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    // 0.5 * 800 = 400 and 600 - 0.25 * 600 = 450.
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{400, 450}));
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    Finger(SDL_FINGERUP, 7001, 0.5f, 0.25f);
    // Finger 7001 ends in this frame, which frees id 0 for 7003.
    Frame();
    Finger(SDL_FINGERDOWN, 7003, 0.9f, 0.9f);
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    // The list index is not the finger id: the finger still down from before comes first with id
    // 1, and the newcomer follows with the reused id 0.
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);
}

TEST_F(SdlInputTest, ControllerEventsOfUnknownPadsAreIgnored) {
    engine::VirtualGamepad pad(input);
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = 42;  // never connected
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    sdl.Handle(e);
    // The same event under the virtual pad's device id does reach that pad's player.
    e.cbutton.which = pad.Device();
    sdl.Handle(e);
    Frame();
    EXPECT_TRUE(input.GetGamepadButton(pad.Player(), KeyCode::GamepadA));

    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad.Device();
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick y is negative when pushed up, while LeftY counts up as positive, so full
    // deflection reads as +1.
    e.caxis.value = -32767;  // pushed away from the player
    sdl.Handle(e);
    Frame();
    EXPECT_FLOAT_EQ(input.GetGamepadAxis(pad.Player(), host::GamepadAxis::LeftY), 1);
}

TEST(Platform, PushedEventsReachTheInputThroughThePump) {
    test::TestHost t;
    engine::Platform& platform = engine::Platform::Install(t.host);
    if (!platform.Ready()) GTEST_SKIP() << "SDL events are unavailable here";
    auto* input = t.host.Service<host::Input>();
    ASSERT_NE(input, nullptr);
    int seen = 0;
    // Only key presses are counted, since the queue may hold other events of SDL's own. For the
    // same reason the pump's count is checked with "at least 1".
    auto watch = platform.OnEvent.Subscribe([&](const SDL_Event& e) { seen += e.type == SDL_KEYDOWN; });

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_KP_MINUS;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    bool quit = false;
    EXPECT_GE(engine::PumpEvents(t.host, quit), 1);
    EXPECT_FALSE(quit);
    t.Frame();
    EXPECT_TRUE(input->GetKeyDown(KeyCode::KeypadMinus));
    EXPECT_EQ(seen, 1);

    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    engine::PumpEvents(t.host, quit);
    EXPECT_TRUE(quit);
}

}  // namespace
