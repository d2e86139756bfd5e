/*
 * Checks scripted input, a JSON array of timed keys, from its text to its effect on Input. Parse
 * gives a track or a list of errors, Play ties the track to a host, and the frames that follow
 * apply the keys as they fall due. The fixture provides a host with Input and two axes, and its
 * tests step 0.02 s frames to the moment they want to look at. The plain tests cover error
 * positions and Install, which does the reading, parsing and playing in one call.
 */
#include "engine/platform/InputTrack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/input/Input.h"
#include "support/TestHost.h"

namespace {

using host::KeyCode;
using host::TouchPhase;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

host::InputAxisConfig Axis(const char* name, KeyCode positive) {
    host::InputAxisConfig c;
    c.Name = name;
    c.Positive = positive;
    return c;
}

class InputTrackTest : public ::testing::Test {
protected:
    // The body may use input although it is declared further down, because members are initialised
    // before the constructor body runs.
    InputTrackTest() {
        input.SetAxes({Axis("Vertical", KeyCode::UpArrow), Axis("HandBrake", KeyCode::Space)});
    }

    test::TestHost t;
    // Has to stay below t, as members are initialised in the order of declaration and this one is
    // made from t.
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));

    engine::InputTrack Parse(const std::string& text) {
        std::vector<std::string> errors;
        auto track = engine::InputTrack::Parse(text, "track.json", errors);
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
        // A failed parse is already recorded above, so an empty track stands in and the empty
        // optional is not dereferenced.
        return track ? std::move(*track) : engine::InputTrack{};
    }
    // Runs 0.02 s frames up to the one ending at `seconds`.
    void RunTo(double seconds) {
        // RunTo(0.1) stops at frame 5, since 4 * 0.02 = 0.08 falls short. The 1e-9 keeps a
        // rounding error in the product from adding a sixth frame, and a time already reached runs
        // none.
        while (static_cast<double>(t.host.GetTime().FrameCount()) * 0.02 < seconds - 1e-9)
            t.Frame();
    }
};

TEST_F(InputTrackTest, KeysHoldTheirValuesUntilALaterKeyChangesThem) {
    engine::InputTrack track = Parse(R"([
        {"t": 0, "Vertical": 0.5, "key:F2": true},
        {"t": 0.1, "key:F2": false, "HandBrake": true},
        {"t": 0.2, "touch:0": [100, 200], "gamepad:LeftX": -0.5, "gamepad:A": true},
        {"t": 0.3, "touch:0": [110, 200]},
        {"t": 0.4, "touch:0": null, "Vertical": null}
    ])");
    track.Play(t.host);

    RunTo(0.02);
    EXPECT_EQ(input.GetAxis("Vertical"), 0.5f);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::F2));
    RunTo(0.08);
    EXPECT_EQ(input.GetAxis("Vertical"), 0.5f);
    EXPECT_TRUE(input.GetKey(KeyCode::F2));
    // Up, down and touch phases last a single frame, so the run has to stop exactly on the frame
    // in which the key falls due.
    RunTo(0.1);
    EXPECT_TRUE(input.GetKeyUp(KeyCode::F2));
    EXPECT_TRUE(input.GetButtonDown("HandBrake"));
    RunTo(0.2);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, (host::Vector2{100, 200}));
    EXPECT_EQ(input.GetGamepadAxis(0, host::GamepadAxis::LeftX), -0.5f);
    EXPECT_TRUE(input.GetKey(KeyCode::GamepadA));
    RunTo(0.28);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    // The key at 0.2 does not mention HandBrake, so the value set at 0.1 still holds.
    EXPECT_TRUE(input.GetButton("HandBrake"));
    RunTo(0.3);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FALSE(track.Finished());
    RunTo(0.4);
    // A null lifts the finger, yet the touch can still be read in this frame, with its last phase.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetAxis("Vertical"), 0);  // released to the keys, none held
    EXPECT_TRUE(track.Finished());
    EXPECT_TRUE(t.Errors().empty()) << ::testing::PrintToString(t.Errors());
}

TEST_F(InputTrackTest, NamesUnknownToTheInputMapAreReportedWhereWritten) {
    engine::InputTrack track = Parse("[\n  {\"t\": 0, \"Nitro\": 1}\n]");
    track.Play(t.host);
    t.Frame();
    // The second frame shows that the error is logged once and not again on each frame.
    t.Frame();
    EXPECT_THAT(t.Errors(), ElementsAre("track.json:2:12: no input axis or button named 'Nitro'"));
}

TEST(InputTrack, BadKeysAreReportedWithLineAndColumn) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1 and point at the part at fault: the value for a time out of order (18
    // is where 0.5 starts), the whole object for a missing time, the member's name for a bad entry
    // (11). The last case is broken JSON, where only the file and line are compared.
    for (const Case& c : {
             Case{R"([{"t": 1}, {"t": 0.5}])", "track.json:1:18: t: 0.5 comes before the previous key's 1"},
             Case{R"([{"key:F2": true}])", "track.json:1:2: a key needs its time"},
             Case{R"([{"t": 0, "key:F22": true}])", "track.json:1:11: key:F22: unknown key code 'F22'"},
             Case{R"([{"t": 0, "key:F2": 1}])", "track.json:1:11: key:F2: expected true or false"},
             Case{R"([{"t": 0, "touch:x": [1, 2]}])", "track.json:1:11: touch:x: expected a finger number"},
             Case{R"([{"t": 0, "touch:0": [1]}])", "track.json:1:11: touch:0: expected [x, y]"},
             Case{R"([{"t": 0, "mouse:5": true}])", "track.json:1:11: mouse:5: mouse buttons are 0, 1 and 2"},
             Case{R"([{"t": 0, "gamepad:Jump": true}])",
                  "gamepad:Jump: unknown gamepad axis or button 'Jump'"},
             Case{R"([{"t": 0, "pad:A": true}])", "pad:A: unknown kind"},
             Case{R"([{"t": 0, "Vertical": "up"}])",
                  "Vertical: expected a number, true/false or null, got string"},
             Case{R"({"t": 0})", "track.json:1:1: expected an array of keys, got object"},
             Case{R"([{"t": 0 "x": 1}])", "track.json:1:"},
         }) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> errors;
        EXPECT_FALSE(engine::InputTrack::Parse(c.text, "track.json", errors));
        // Each text must give exactly one error, and the assertion stops the test before errors[0]
        // could be read from an empty list.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_THAT(errors[0], HasSubstr(c.error));
    }
}

TEST(InputTrack, InstallPlaysTheFileAndLogsItsErrors) {
    test::TempAssets files;
    test::TestHost t;
    files.Write("good.json", R"([{"t": 0, "key:Escape": true}])");
    files.Write("bad.json", R"([{"t": "soon"}])");
    // A time that is not a number gets the same message as a missing one, but column 8 points at
    // the value itself.
    EXPECT_EQ(engine::InputTrack::Install(t.host, files.Root() / "bad.json"), nullptr);
    EXPECT_THAT(t.Errors(), ElementsAre(HasSubstr("bad.json:1:8: a key needs its time")));
    ASSERT_NE(engine::InputTrack::Install(t.host, files.Root() / "good.json"), nullptr);
    t.Frame();
    // Unlike the fixture, this test never installs Input, so finding the service here is part of
    // what is checked.
    ASSERT_NE(t.host.Service<host::Input>(), nullptr);
    EXPECT_TRUE(t.host.Service<host::Input>()->GetKeyDown(KeyCode::Escape));
}

}  // namespace
