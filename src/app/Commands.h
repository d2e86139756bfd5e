#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"

namespace app {

class AudioRecording;

// Exit codes: 0 success, 2 bad input (unknown scene, bad file, a file that failed to load during
// the run) or an output that could not be written, 1 anything else.
struct RunOptions {
    std::string scene;  // empty: the first scene of the list
    double seconds = 10;
    double frameTime = 1.0 / 60.0;
    // With a car: the car template placed at the scene's start and driven by a script.
    std::string car;
    std::filesystem::path drive;        // a drive track (see DriveTrack); empty: hands off
    std::filesystem::path telemetry;    // CSV written one row per physics step; empty: none
    std::filesystem::path recordAudio;  // WAV of what the listener hears; empty: none
};

struct ShotOptions {
    std::string scene;  // empty: the first scene of the list
    int frames = 1;
    std::string size = "1280x720";
    std::filesystem::path out;
    double diagonal = 0;      // inches of the screen modelled (its density follows); 0: a desktop's
    std::string safeInsets;   // "LEFT,RIGHT,TOP,BOTTOM" pixels a notch or bar takes; empty: none
    bool openDrawer = false;  // open the touch panel's drawer once the scene has started
};

// The limits of a headless run: game time and frame time a run can actually step through.
inline constexpr double MaxRunSeconds = 1e6;
inline constexpr double MinFrameTime = 1e-4;
inline constexpr double MaxFrameTime = 1;
// Whole steps of `step` seconds in `seconds`, a step that ends within rounding of `seconds`
// counted (120 s of 0.02f steps is 6000 steps, though 0.02f is not exactly 0.02).
std::int64_t WholeSteps(double seconds, double step);

int RunScene(const GameOptions& game, const RunOptions& run);
// Writes a run's recording; false (printed) when it cannot.
bool WriteRecording(const AudioRecording& audio, const std::filesystem::path& path);
// RunScene with run.car set: one physics step per frame, a summary of where the car ended.
int RunCar(const GameOptions& game, const RunOptions& run);
// Measures a car on the proving ground and the test ground, each figure in a fresh game; prints
// "name: value unit". With a telemetry folder, each figure's run is also written there as
// NAME.csv (the columns of `run --telemetry`). With a trailer template the car tows that trailer in
// every run; a motorbike gets the figures that fit two wheels.
int CarTest(const GameOptions& game, const std::string& car, const std::filesystem::path& telemetry = {},
            const std::string& trailer = {});
// Draws the scene offscreen (no display needed) and writes a PNG.
int Screenshot(const GameOptions& game, const ShotOptions& shot);
// A window at real time until it is closed (or `seconds` of real time, when > 0); exit 2
// without a display.
int PlayScene(const GameOptions& game, const std::string& scene, double seconds);
int CheckFiles(const GameOptions& game, const std::vector<std::filesystem::path>& files);
int ListScenes(const GameOptions& game);
// "cars" (the roster first, in order), "bikes" or "trailers": template keys, one a line.
int ListTemplates(const GameOptions& game, const std::string& what);
// The roster's table from measured figures, `jobs` cars at a time.
int RosterTable(const GameOptions& game, int jobs);
// No subcommand: play the default scene in a window, or without a display run it headless.
int PlayDefault(const GameOptions& game);

}  // namespace app
