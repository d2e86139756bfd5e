// The player's input on a real car: named inputs, touch buttons, view drag, binding and commands.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "feedback/CarLighting.h"
#include "host/reflect/ComponentRegistry.h"
#include "input/InputScene.h"

namespace input_test {
namespace {

using Zorvan::CarLighting;
using Zorvan::TurnsStates;
using Zorvan::UserInput;

// Steering is a running sum of 0.2 steps in float, so the values are compared within a small
// margin.
constexpr float Tolerance = 1e-5f;

// ---- Steering and pedals ----

TEST(UserInputScene, SteeringMovesTowardsItsTargetAtTheChangeSpeedOneFrameLate) {
    InputScene s;
    ProbeCar& car = s.BuildCar();
    UserInput& player = s.BuildPlayer(&car);
    // The table below is worked out for this speed, so the test stops here if the default differs.
    ASSERT_FLOAT_EQ(player.HorizontalChangeSpeed, 10);  // 0.2 a 0.02 s frame
    struct Step {
        float axis;
        int frames;
        float horizontal;
        const char* why;
    };
    // Each change of axis costs one frame before the wheel moves. From -1 towards 1, one frame
    // waits, nine frames add 1.8 to reach 0.8 and the tenth arrives. Back to centre takes one
    // waiting frame and five steps of 0.2, hence six.
    const std::vector<Step> steps = {
        {-1, 1, 0, "the first frame only stores the target"},
        {-1, 4, -0.8f, "0.2 a frame"},
        {-1, 1, -1, "full lock 0.1 s after it began to move"},
        {-1, 5, -1, "held there, no overshoot"},
        {1, 1, -1, "the new target waits a frame"},
        {1, 9, 0.8f, ""},
        {1, 1, 1, "a full swing takes 0.2 s"},
        {0, 6, 0, "back to centre"},
    };
    for (const Step& step : steps) {
        s.input.SetAxisOverride("Horizontal", step.axis);
        s.Frames(step.frames);
        EXPECT_NEAR(player.Horizontal(), step.horizontal, Tolerance)
            << "axis " << step.axis << ": " << step.why;
    }
    // Binding made the player the car's control, so these steering values are the ones the car is
    // given.
    EXPECT_EQ(car.CarControl(), &player);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

TEST(UserInputScene, TouchButtonsOverrideTheNamedAxes) {
    struct Case {
        const char* name;
        bool left, right, throttle, brake;
        float vertical, horizontal;
        float target, acceleration, brakeReverse;
    };
    // The vertical axis is split by sign: 0.5 is throttle 0.5 and no brake, -0.7 is no throttle
    // and brake 0.7. A touch pedal replaces only its own half with 1, so touch brake with the axis
    // at 0.5 gives both 0.5 and 1. A steering button replaces the horizontal axis altogether.
    const std::vector<Case> cases = {
        {"named axes only", false, false, false, false, 0.5f, 0.3f, 0.3f, 0.5f, 0},
        {"reverse half of the axis brakes", false, false, false, false, -0.7f, 0, 0, 0, 0.7f},
        {"left button", true, false, false, false, 0, 0.3f, -1, 0, 0},
        {"right button", false, true, false, false, 0, -0.3f, 1, 0, 0},
        {"left and right: left wins", true, true, false, false, 0, 0, -1, 0, 0},
        {"touch brake keeps the axis throttle", false, false, false, true, 0.5f, 0, 0, 0.5f, 1},
        {"touch throttle keeps the axis brake", false, false, true, false, -0.7f, 0, 0, 1, 0.7f},
        {"both pedals", false, false, true, true, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, so no finger, axis value or steering state carries over.
        InputScene s;
        s.input.SetTouchPlatform(true);
        Panel panel = s.BuildPanel();
        ProbeCar& car = s.BuildCar();
        UserInput& player = s.BuildPlayer(&car);
        s.input.SetAxisOverride("Vertical", c.vertical);
        s.input.SetAxisOverride("Horizontal", c.horizontal);
        int finger = 0;
        const std::vector<std::pair<bool, host::Ref<Zorvan::CustomButton>>> fingers = {
            {c.left, panel.ui->LeftButton},
            {c.right, panel.ui->RightButton},
            {c.throttle, panel.ui->AccelerometrButton},
            {c.brake, panel.ui->BrakeButton}};
        // The finger number advances only for held buttons, so the numbers have no gaps: right and
        // nothing else is finger 0, left and right are 0 and 1.
        for (const auto& [held, button] : fingers)
            if (held) s.input.SetTouch(finger++, panel.At(button));
        s.Frames(1);
        // Reads the target and not Horizontal(), which is still 0 after a single frame.
        EXPECT_FLOAT_EQ(player.TargetHorizontal, c.target);
        EXPECT_FLOAT_EQ(player.Acceleration(), c.acceleration);
        EXPECT_FLOAT_EQ(player.BrakeReverse(), c.brakeReverse);
        EXPECT_FALSE(player.ManualCameraRotation) << "fingers on buttons never drag the view";
    }
}

TEST(UserInputScene, WithoutATouchPanelOnlyTheNamedInputsCount) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    ProbeCar& car = s.BuildCar();
    UserInput& player = s.BuildPlayer(&car);
    s.input.SetAxisOverride("Vertical", 0.4f);
    s.input.SetAxisOverride("Pitch", -0.6f);
    s.input.SetTouch(0, {700, 100});  // where a throttle button would be
    // Space is the key of the HandBrake button. Left shift stays up, so boost must read false.
    s.input.SetKey(KeyCode::Space, true);
    s.Frames(1);
    EXPECT_FLOAT_EQ(player.Acceleration(), 0.4f);
    EXPECT_FLOAT_EQ(player.BrakeReverse(), 0);
    EXPECT_FLOAT_EQ(player.Pitch(), -0.6f);
    EXPECT_TRUE(player.HandBrake());
    EXPECT_FALSE(player.Boost());
    EXPECT_TRUE(player.ManualCameraRotation) << "nothing on screen, so the finger drags the view";
}

// The car moves on its own wheels under the touch pedals and steers with the touch buttons.
TEST(UserInputScene, TouchPedalsDriveAndSteerARealCar) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    // A manual box would wait for a gear command, so the automatic one is needed for the pedal
    // alone to set the car off.
    ProbeCar& car = s.BuildCar({.automatic = true});
    UserInput& player = s.BuildPlayer(&car);
    // Taken after BuildCar has let the suspension settle, so the distance counts driving only.
    const float startZ = car.GetNode().Position().z;

    s.input.SetTouch(0, panel.At(panel.ui->AccelerometrButton));
    s.input.SetTouch(1, panel.At(panel.ui->LeftButton));
    // Two seconds at 0.02 s a frame, far longer than the six frames steering needs to reach full
    // lock.
    s.Frames(100);
    EXPECT_FLOAT_EQ(player.Acceleration(), 1);
    EXPECT_FLOAT_EQ(player.Horizontal(), -1);
    EXPECT_GT(car.CurrentSpeed, 3);
    EXPECT_GT(car.GetNode().Position().z - startZ, 2) << "forwards";
    EXPECT_LT(car.CurrentSteerAngle, 0) << "steering left";

    s.input.EndTouch(0);
    s.input.EndTouch(1);
    // A new finger pressed directly on the brake, since a pedal does not answer a finger that
    // slides on to it.
    s.input.SetTouch(2, panel.At(panel.ui->BrakeButton));
    const float speed = car.CurrentSpeed;
    // Half a second of braking, in which the speed must drop by more than 1.
    s.Frames(25);
    EXPECT_FLOAT_EQ(player.BrakeReverse(), 1);
    EXPECT_LT(car.CurrentSpeed, speed - 1) << "braking";
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// ---- View drag ----

TEST(UserInputScene, ATouchThatBeginsOnAButtonStartsNoDrag) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    UserInput& player = s.BuildPlayer(&s.BuildCar());
    // Asks for a point directly, with no touch down: the boost button is hit and the middle of the
    // screen is not.
    EXPECT_TRUE(player.IsPointerOverUIObject(panel.At(panel.ui->BoostButton)));
    EXPECT_FALSE(player.IsPointerOverUIObject(Panel::Empty));

    // Two touches begin in one frame, the first on a button and the second on empty screen. The
    // first settles the matter for that frame, so no drag starts.
    s.input.SetTouch(1, panel.At(panel.ui->LeftButton));
    s.input.SetTouch(2, Panel::Empty);  // began in the same frame: not looked at
    s.Frames(1);
    EXPECT_FALSE(player.ManualCameraRotation);
    EXPECT_FLOAT_EQ(player.TargetHorizontal, -1) << "the button still works";
    // The second finger moves over empty screen but is past its first frame, so it can no longer
    // start a drag.
    s.input.SetTouch(2, Panel::Empty + Vector2{10, 0});
    s.Frames(1);
    EXPECT_FALSE(player.ManualCameraRotation) << "only a touch in its first frame starts a drag";

    // A drag can start while older touches are still down, as long as this one is new and off the
    // buttons.
    s.input.SetTouch(3, {450, 350});
    s.Frames(1);
    EXPECT_TRUE(player.ManualCameraRotation);
    EXPECT_EQ(player.FingerIDRotateCamera, 3);
}

TEST(UserInputScene, TheDragFollowsItsFingerUntilItLeavesTheTouchList) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    s.BuildPanel();
    UserInput& player = s.BuildPlayer(&s.BuildCar());
    // View deltas are the finger's movement times this: from (400, 300) to (410, 295) is (10, -5),
    // which gives (20, -10).
    player.CameraRotateSensitivity = 2;

    s.input.SetTouch(4, {400, 300});
    s.Frames(1);
    EXPECT_TRUE(player.ManualCameraRotation);
    EXPECT_EQ(player.FingerIDRotateCamera, 4);
    // The first frame only records where the finger is. Movement counts from the next one.
    EXPECT_EQ(player.ViewDelta, Vector2(0, 0));
    EXPECT_EQ(player.PrevMousePos, Vector2(400, 300));

    s.input.SetTouch(5, {300, 250});  // a second finger, down while the first drags
    s.input.SetTouch(4, {410, 295});
    s.Frames(1);
    EXPECT_EQ(player.ViewDelta, Vector2(20, -10));
    EXPECT_EQ(player.PrevMousePos, Vector2(410, 295));
    EXPECT_EQ(player.FingerIDRotateCamera, 4) << "the drag keeps its finger";
    // The delta is worked out anew each frame of a drag, so a finger that rests brings it back to
    // zero.
    s.Frames(1);
    EXPECT_EQ(player.ViewDelta, Vector2(0, 0)) << "a resting finger moves nothing";

    // From (410, 295) to (420, 300) is (10, 5), doubled to (20, 10). The movement of the lifting
    // frame still counts.
    s.input.SetTouch(4, {420, 300});
    s.input.EndTouch(4);  // moved and lifted: still listed this frame, as ended
    s.Frames(1);
    EXPECT_TRUE(player.ManualCameraRotation);
    EXPECT_EQ(player.ViewDelta, Vector2(20, 10));
    s.Frames(1);
    EXPECT_FALSE(player.ManualCameraRotation) << "the finger has left the list";
    EXPECT_EQ(player.ViewDelta, Vector2(20, 10)) << "kept until a new drag begins";
    s.Frames(1);
    EXPECT_FALSE(player.ManualCameraRotation) << "the remaining finger began long ago";

    s.input.SetTouch(6, {100, 400});
    s.Frames(1);
    EXPECT_TRUE(player.ManualCameraRotation);
    EXPECT_EQ(player.FingerIDRotateCamera, 6);
    // A new drag must reset both delta and previous position. Measured from the last drag's (420,
    // 300), this touch at (100, 400) would throw the view by (-640, 200).
    EXPECT_EQ(player.ViewDelta, Vector2(0, 0));
    EXPECT_EQ(player.PrevMousePos, Vector2(100, 400));

    s.input.EndTouch(5);
    s.input.EndTouch(6);
    // In the first frame the lifted fingers are still listed as ended, and in the second the list
    // is empty.
    s.Frames(2);
    EXPECT_FALSE(player.ManualCameraRotation) << "no touches at all";
}

TEST(UserInputScene, ADragStartsTheFrameTheLastDragsFingerIsGone) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    UserInput& player = s.BuildPlayer(&s.BuildCar());
    s.input.SetTouch(1, {400, 300});
    s.Frames(1);
    s.input.EndTouch(1);
    s.Frames(1);
    s.input.SetTouch(2, {200, 200});  // touches down as the first finger leaves the list
    // The lost finger and the new one must be handled in the same frame. If the input only ended
    // the old drag here, the new touch would be past its first frame by the next and could never
    // start one.
    s.Frames(1);
    EXPECT_TRUE(player.ManualCameraRotation);
    EXPECT_EQ(player.FingerIDRotateCamera, 2);
}

TEST(UserInputScene, TheMouseDragsWhileItsButtonIsHeldAndIsSampledEveryFrame) {
    InputScene s;
    UserInput& player = s.BuildPlayer(&s.BuildCar());
    player.CameraRotateSensitivity = 0.5f;
    struct Step {
        Vector2 mouse;
        bool button;
        bool manual;
        Vector2 delta;
    };
    // Half of each movement: (100, 100) from the origin gives (50, 50), then (40, -20) gives (20,
    // -10), and (20, 0) gives (10, 0). The position is sampled with the button up too, so pressing
    // it after a long move does not make the view jump.
    const std::vector<Step> steps = {
        {{100, 100}, false, false, {50, 50}},  // from where the first sample starts (0, 0)
        {{140, 80}, true, true, {20, -10}},
        {{140, 80}, true, true, {0, 0}},
        {{160, 80}, false, false, {10, 0}},
    };
    for (const Step& step : steps) {
        s.input.SetMousePosition(step.mouse);
        s.input.SetMouseButton(0, step.button);
        s.Frames(1);
        EXPECT_EQ(player.ManualCameraRotation, step.manual);
        EXPECT_EQ(player.ViewDelta, step.delta);
        EXPECT_EQ(player.PrevMousePos, step.mouse);
    }
}

// ---- Binding and commands ----

TEST(UserInputScene, BindingTakesTheWheelUnlessARouteFollowingDriverHasIt) {
    struct Case {
        const char* name;
        CarDriver driver;
        bool playerDrives;
    };
    const std::vector<Case> cases = {
        {"no driver", CarDriver::None, true},
        {"pursuit driver", CarDriver::Pursuit, true},
        {"race driver", CarDriver::Race, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputScene s;
        // RaceDriver derives from RouteFollower and PursuitDriver does not, so with the base
        // registered under this name only the race driver counts as a route follower.
        s.t.Registry().Register<RouteFollower>("PositioningAIControl");
        ProbeCar& car = s.BuildCar({.driver = c.driver});
        // Remembered before the player binds, to show that a race driver's control is left in
        // place.
        Zorvan::ICarControl* before = car.CarControl();
        UserInput& player = s.BuildPlayer(&car);
        EXPECT_TRUE(player.IsInitialized());
        EXPECT_EQ(player.Car(), &car);
        if (c.playerDrives)
            EXPECT_EQ(car.CarControl(), &player);
        else
            EXPECT_EQ(car.CarControl(), before);

        // Commands reach the car whoever drives it.
        s.PressKey(KeyCode::E);
        // The manual box starts in neutral, gear 0, so one press gives first gear.
        EXPECT_EQ(car.CurrentGear(), 1);
        s.PressKey(KeyCode::R);
        EXPECT_EQ(car.resets, 1);
        s.PressKey(KeyCode::L);
        EXPECT_TRUE(car.GetNode().GetComponent<CarLighting>()->MainLightsIsOn);
    }
}

TEST(UserInputScene, NamedButtonsCommandTheCarOnTheFrameTheyGoDown) {
    struct Case {
        KeyCode key;
        // The view count is passed in because a view change is an event of the input and leaves no
        // trace on the car or its lights.
        std::function<bool(const ProbeCar&, const CarLighting&, int views)> done;
        const char* what;
    };
    const std::vector<Case> cases = {
        {KeyCode::E, [](const ProbeCar& c, const CarLighting&, int) { return c.CurrentGear() == 1; },
         "next gear"},
        {KeyCode::Q, [](const ProbeCar& c, const CarLighting&, int) { return c.CurrentGear() == -1; },
         "previous gear"},
        {KeyCode::T, [](const ProbeCar& c, const CarLighting&, int) { return c.trailerCalls == 1; },
         "trailer"},
        {KeyCode::R, [](const ProbeCar& c, const CarLighting&, int) { return c.resets == 1; }, "reset"},
        {KeyCode::C, [](const ProbeCar&, const CarLighting&, int views) { return views == 1; },
         "change view"},
        {KeyCode::L, [](const ProbeCar&, const CarLighting& l, int) { return l.MainLightsIsOn; }, "lights"},
        {KeyCode::Z,
         [](const ProbeCar&, const CarLighting& l, int) { return l.CurrentTurnsState == TurnsStates::Left; },
         "left indicator"},
        {KeyCode::X,
         [](const ProbeCar&, const CarLighting& l, int) { return l.CurrentTurnsState == TurnsStates::Right; },
         "right indicator"},
        {KeyCode::H,
         [](const ProbeCar&, const CarLighting& l, int) { return l.CurrentTurnsState == TurnsStates::Alarm; },
         "hazard lights"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputScene s;
        ProbeCar& car = s.BuildCar();
        const CarLighting& lighting = *car.GetNode().GetComponent<CarLighting>();
        UserInput& player = s.BuildPlayer(&car);
        int views = 0;
        host::Subscription sub = player.OnChangeViewAction.Subscribe([&] { ++views; });
        s.Frames(1);
        s.input.SetKey(c.key, true);
        s.Frames(1);
        EXPECT_TRUE(c.done(car, lighting, views));
        // Three frames, an odd number on purpose: light commands toggle, so a repeat on each frame
        // would leave them off, while two repeats would end on again and go unnoticed. A repeating
        // gear key would have moved past the expected gear.
        s.Frames(3);  // held: no repeat
        EXPECT_TRUE(c.done(car, lighting, views));
    }
}

TEST(UserInputScene, HandBrakeAndBoostComeFromTheNamedButtonsOrTheTouchPanel) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    UserInput& player = s.BuildPlayer(&s.BuildCar());
    struct Step {
        bool space, shift, handBrakeButton, boostButton;
        bool handBrake, boost;
    };
    // Each row uses one source alone and releases the one before it, so key and touch button are
    // each shown to be enough. The last row shows that both commands end.
    const std::vector<Step> steps = {
        {true, false, false, false, true, false},   {false, true, false, false, false, true},
        {false, false, true, false, true, false},   {false, false, false, true, false, true},
        {false, false, false, false, false, false},
    };
    for (const Step& step : steps) {
        s.input.SetKey(KeyCode::Space, step.space);
        s.input.SetKey(KeyCode::LeftShift, step.shift);
        if (step.handBrakeButton)
            s.input.SetTouch(0, panel.At(panel.ui->HandBrakeButton));
        else
            s.input.EndTouch(0);
        if (step.boostButton)
            s.input.SetTouch(1, panel.At(panel.ui->BoostButton));
        else
            s.input.EndTouch(1);
        // The second frame lets a finger lifted in this row drop out of the touch list.
        s.Frames(2);
        EXPECT_EQ(player.HandBrake(), step.handBrake);
        EXPECT_EQ(player.Boost(), step.boost);
    }
}

TEST(UserInputScene, WithoutACarOrLightingTheirCommandsAreSkipped) {
    InputScene s;
    ProbeCar& car = s.BuildCar({.lighting = false});
    // Two inputs read the same keys: one has no car at all, the other a car without lighting.
    UserInput& unbound = s.BuildPlayer(nullptr);
    UserInput& player = s.BuildPlayer(&car);
    EXPECT_EQ(player.CarLighting.Get(), nullptr);
    int views = 0;
    host::Subscription sub = unbound.OnChangeViewAction.Subscribe([&] { ++views; });

    s.input.SetAxisOverride("Vertical", 0.6f);
    // Lights and indicator need lighting, and the view change needs a car, so the unbound input
    // must not raise its event.
    for (KeyCode key : {KeyCode::L, KeyCode::Z, KeyCode::C})
        s.PressKey(key);
    // Called directly as well, because these handlers can be reached without a key and must cope
    // with missing lighting themselves.
    player.OnLeftTurn();
    player.OnAlarm();
    s.input.SetKey(KeyCode::Space, true);
    s.Frames(1);
    EXPECT_FLOAT_EQ(unbound.Acceleration(), 0.6f) << "pedals still follow the input";
    EXPECT_FALSE(unbound.HandBrake()) << "kept from before without a car";
    EXPECT_EQ(views, 0);
    EXPECT_TRUE(player.HandBrake());
    s.PressKey(KeyCode::E);
    EXPECT_EQ(car.CurrentGear(), 1) << "a car without lighting still takes car commands";
}

// A control pressed for a feature the car lacks says so once in the game's log, however often it
// is pressed and whichever car lacks it next; a car with the feature hears nothing.
TEST(UserInputScene, ControlsForMissingFeaturesSaySoOnce) {
    InputScene s;
    ProbeCar& bare = s.BuildCar({.lighting = false});
    s.BuildPlayer(&bare);
    // Counts the Info lines that contain the text, adding 1 for each match.
    const auto told = [&](std::string_view feature) {
        int n = 0;
        for (const host::LogLine& line : s.t.log.Lines())
            n += line.level == host::LogLevel::Info && line.text.find(feature) != std::string::npos;
        return n;
    };
    // Each key is pressed twice. The last four share one message, so eight presses for lights,
    // indicators and hazards still have to leave a single line.
    for (int i = 0; i < 2; ++i)
        for (KeyCode key : {KeyCode::LeftShift, KeyCode::T, KeyCode::L, KeyCode::Z, KeyCode::X, KeyCode::H})
            s.PressKey(key);
    EXPECT_EQ(told("Car has no boost: the boost control does nothing yet"), 1);
    EXPECT_EQ(told("Car has no trailer coupling: the trailer control does nothing yet"), 1);
    EXPECT_EQ(told("Car has no lights: the lights, indicator and hazard controls do nothing yet"), 1);
    // The missing coupling does not stop the command: both presses reach the car, though only one
    // is logged.
    EXPECT_EQ(bare.trailerCalls, 2) << "the car is still asked";

    EXPECT_TRUE(s.t.Errors().empty());

    // A second scene has its own log, so the lines from the bare car cannot turn up in the search
    // below.
    InputScene other;
    ProbeCar& equipped = other.BuildCar({.lighting = true});
    equipped.Engine.EnableBoost = true;
    // The car's own node serves as the coupling point, since here it only has to be set.
    equipped.TrailerConnectorPosition = &equipped.GetNode();
    other.BuildPlayer(&equipped);
    for (KeyCode key : {KeyCode::LeftShift, KeyCode::T, KeyCode::L})
        other.PressKey(key);
    for (const host::LogLine& line : other.t.log.Lines())
        EXPECT_EQ(line.text.find("has no"), std::string::npos) << line.text;
}

// ---- The touch panel's click buttons and the input's lifetime ----

TEST(UserInputScene, PanelButtonsGoToTheBoundCarUntilTheInputIsDestroyed) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    ProbeCar& car = s.BuildCar();
    const CarLighting& lighting = *car.GetNode().GetComponent<CarLighting>();
    UserInput& player = s.BuildPlayer(&car);
    ASSERT_EQ(UserInput::Inputs(), std::vector<UserInput*>{&player});
    const Zorvan::MobileUI& ui = *panel.ui;

    s.Tap(panel.At(ui.LightsButton));
    EXPECT_TRUE(lighting.MainLightsIsOn);
    // Right follows left with no Off between them, and the second tap on the alarm button switches
    // the indicators off.
    const std::vector<std::pair<host::Ref<host::UiButton>, TurnsStates>> turns = {
        {ui.LeftTurnButton, TurnsStates::Left},
        {ui.RightTurnButton, TurnsStates::Right},
        {ui.AlarmButton, TurnsStates::Alarm},
        {ui.AlarmButton, TurnsStates::Off}};
    for (const auto& [button, state] : turns) {
        s.Tap(panel.At(button));
        EXPECT_EQ(lighting.CurrentTurnsState, state);
    }
    s.Tap(panel.At(ui.ResetCarButton));
    s.Tap(panel.At(ui.TrailerButton));
    EXPECT_EQ(car.resets, 1);
    EXPECT_EQ(car.trailerCalls, 1);

    int destroyed = 0;
    host::Subscription sub = player.OnDestroyAction.Subscribe([&] {
        ++destroyed;
        // Runs inside the destroy event, so a listener that reads the list there no longer finds
        // the input being destroyed.
        EXPECT_TRUE(UserInput::Inputs().empty()) << "unlisted before the event";
    });
    s.t.host.Destroy(player.GetNode());
    s.Frames(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(UserInput::Inputs().empty());
    // A handler left behind by the destroyed input would show at once: the lights would go off,
    // the indicators on, and the reset and trailer counts would reach 2.
    for (const auto& button : {ui.LightsButton, ui.LeftTurnButton, ui.ResetCarButton, ui.TrailerButton})
        s.Tap(panel.At(button));
    EXPECT_TRUE(lighting.MainLightsIsOn);
    EXPECT_EQ(lighting.CurrentTurnsState, TurnsStates::Off);
    EXPECT_EQ(car.resets, 1);
    EXPECT_EQ(car.trailerCalls, 1);

    // The next player object subscribes afresh.
    UserInput& next = s.BuildPlayer(&car);
    // One tap turns the lights from on to off. With two subscriptions the toggles would cancel out
    // and leave them on, so this also shows that the new input subscribed just once.
    s.Tap(panel.At(ui.LightsButton));
    EXPECT_FALSE(lighting.MainLightsIsOn);
    EXPECT_EQ(UserInput::Inputs(), std::vector<UserInput*>{&next});
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

TEST(UserInputScene, PanelLightButtonsNeedLightingAndCarButtonsACar) {
    InputScene s;
    s.input.SetTouchPlatform(true);
    Panel panel = s.BuildPanel();
    ProbeCar& car = s.BuildCar({.lighting = false});
    // This car has no lighting, so binding it connects the panel's car buttons and leaves the
    // light buttons alone.
    s.BuildPlayer(&car);
    s.BuildPlayer(nullptr);  // subscribes nothing
    const Zorvan::MobileUI& ui = *panel.ui;
    for (const auto& button : {ui.LightsButton, ui.LeftTurnButton, ui.RightTurnButton, ui.AlarmButton})
        EXPECT_FALSE(button->OnClick.HasSubscribers());
    s.Tap(panel.At(ui.ResetCarButton));
    EXPECT_EQ(car.resets, 1) << "reset subscribed once, by the bound input";
}

TEST(UserInputScene, InputsListsEveryLiveInputInCreationOrder) {
    InputScene s;
    UserInput& a = s.BuildPlayer(nullptr);
    UserInput& b = s.BuildPlayer(nullptr);
    UserInput& c = s.BuildPlayer(nullptr);
    EXPECT_EQ(UserInput::Inputs(), (std::vector<UserInput*>{&a, &b, &c}));
    // Destroying the middle one shows that the others keep their order. The inputs here have no
    // car, so being listed does not depend on binding.
    s.t.host.Destroy(b.GetNode());
    s.Frames(1);
    EXPECT_EQ(UserInput::Inputs(), (std::vector<UserInput*>{&a, &c}));
}

}  // namespace
}  // namespace input_test
