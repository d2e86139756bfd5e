/*
 * Declares the program's options and subcommands with CLI11, parses the arguments once, and hands
 * the result to the function that carries out the chosen command. Options are bound to local
 * variables or to fields of option structs, which parsing fills in; the settings shared by the
 * commands then go from loose strings into one GameOptions. A chain of tests at the end finds the
 * subcommand that was given and returns its function's exit code. No command runs until parsing
 * has succeeded.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include "app/BakeTerrain.h"
#include "app/Commands.h"
#include "app/Crash.h"
#include "app/Drift.h"
#include "app/FrequencyPicture.h"
#include "app/Gallery.h"
#include "app/Plot.h"
#include "app/Pursuit.h"
#include "app/Race.h"

namespace app {

// CLI11 keeps references to the variables bound below, so they sit at function scope and outlive
// parse(); moving one into an inner block would leave its option writing to a dead object. Their
// values mean nothing until parse() returns, which is why copying into `game` waits until then.
int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"Zorvan: a car-driving game. With no command, plays the default scene."};
    // Zero subcommands is allowed and falls through to PlayDefault at the end; two in one call is
    // a parse error.
    cli.require_subcommand(0, 1);
    // Must come before the add_subcommand calls, since a subcommand copies this setting from its
    // parent when it is created. With it, `run --touch` works: `run` does not know --touch, so the
    // option is passed up to the main parser.
    cli.fallthrough();  // options of the game itself may follow the command

    GameOptions game;
    std::string assets;
    std::string prefs;
    // Shared by `run --seed` and `race --seed`; with one subcommand at most, the two cannot
    // compete for it. The 0 here is not itself a seed: the value is used only if one of the
    // options was given.
    std::uint64_t seed = 0;
    cli.add_option("--assets", assets,
                   "Assets folder (default: $ZORVAN_ASSETS, ./assets, the source tree's)");
    cli.add_option("--prefs", prefs,
                   "Folder for the persistent settings (default: ~/.config/zorvan when playing)");
    // The default has to be in the variable before add_option, because capture_default_str copies
    // its value at that moment into the help text.
    std::string ads = "local";
    cli.add_option("--ads", ads,
                   "Full-screen adverts: local (our own cards), off, or fail (every load fails)")
        ->capture_default_str()
        ->check(CLI::IsMember({"local", "off", "fail"}));

    RunOptions run;
    auto* runCmd =
        cli.add_subcommand("run", "Run a scene headless, as fast as the machine allows, and print a summary");
    runCmd->add_option("scene", run.scene, "Scene name (default: the first in the scene list)");
    runCmd->add_option("--seconds", run.seconds, "Game seconds to simulate")->capture_default_str();
    runCmd->add_option("--frame-time", run.frameTime, "Seconds each frame advances")->capture_default_str();
    // The option's pointer is kept because it later tells whether --seed appeared at all, which
    // the number cannot: `--seed 0` is a valid request.
    auto* seedOpt = runCmd->add_option("--seed", seed, "Seed for the scene's random numbers");
    runCmd->add_option("--car", run.car, "Car template placed at the scene's start");
    // ExistingFile is tested while parsing, so a mistyped path ends with exit code 2 before a run
    // begins.
    runCmd->add_option("--drive", run.drive, "Drive track for the car: a JSON array of timed pedal keys")
        ->check(CLI::ExistingFile);
    runCmd->add_option("--telemetry", run.telemetry, "CSV file of the car's state, one row per physics step");
    runCmd->add_option("--record-audio", run.recordAudio,
                       "WAV file of what the listener hears (48 kHz stereo, mixed as OpenAL plays it)");
    std::string inputTrack;
    cli.add_option("--input", inputTrack, "Input track: a JSON array of timed input keys")
        ->check(CLI::ExistingFile);
    cli.add_flag("--touch", game.touch, "Run the touch interface, the mouse acting as a finger");
    std::string timeOfDay = "day";
    cli.add_option("--time", timeOfDay, "Time of day: day, or dusk (low sun, dark sky: headlights show)")
        ->check(CLI::IsMember({"day", "dusk"}))
        ->capture_default_str();

    ShotOptions shot;
    auto* shotCmd =
        cli.add_subcommand("screenshot", "Draw a scene offscreen and write a PNG (no display needed)");
    shotCmd->add_option("scene", shot.scene, "Scene name (default: the first in the scene list)");
    shotCmd->add_option("--frames", shot.frames, "Frames to run before the picture")->capture_default_str();
    shotCmd->add_option("--size", shot.size, "Picture size WxH")->capture_default_str();
    shotCmd->add_option("--out", shot.out, "PNG file to write")->required();
    shotCmd->add_option("--diagonal", shot.diagonal,
                        "Screen diagonal in inches to model (a 6-inch phone: 6); sets the density");
    shotCmd->add_option("--safe-insets", shot.safeInsets,
                        "Pixels a notch or system bar covers: LEFT,RIGHT,TOP,BOTTOM");
    shotCmd->add_flag("--open-drawer", shot.openDrawer, "Open the touch panel's drawer (with --touch)");

    std::string playScene;
    auto* playCmd = cli.add_subcommand("play", "Play a scene in a window");
    playCmd->add_option("scene", playScene, "Scene name (default: the first in the scene list)");
    // 0 means no time limit: PlayScene compares the clock with this value only when it is above 0.
    double playSeconds = 0;
    playCmd->add_option("--seconds", playSeconds,
                        "Close the window after this many seconds (0: when closed)");

    std::vector<std::string> files;
    auto* checkCmd = cli.add_subcommand("check", "Validate authored files (scenes, templates, assets)");
    // Bound to a vector, so one option takes a whole list of paths, and required() refuses an
    // empty one.
    checkCmd->add_option("files", files, "Files to check")->required();

    std::string cartestCar;
    auto* cartestCmd = cli.add_subcommand("cartest", "Measure a car on the proving ground (headless)");
    cartestCmd->add_option("car", cartestCar, "Car template")->required();
    std::string cartestTelemetry;
    std::string cartestTrailer;
    cartestCmd->add_option("--trailer", cartestTrailer, "Trailer template, coupled behind the car");
    cartestCmd->add_option("--telemetry", cartestTelemetry,
                           "Folder for one CSV of the car's state per figure (NAME.csv, as run --telemetry)");

    PlotOptions plot;
    auto* plotCmd = cli.add_subcommand(
        "plot", "Draw columns of a telemetry CSV against time in stacked panels and write a PNG");
    plotCmd->add_option("telemetry", plot.csv, "Telemetry CSV (run --telemetry, cartest --telemetry)")
        ->required();
    plotCmd->add_option("--out", plot.out, "PNG file to write")->required();
    // The help text is put together at run time from DefaultPlotColumns(), so it stays right when
    // the default columns change.
    plotCmd->add_option("--columns", plot.columns,
                        std::string("Panels top to bottom, comma-separated; '+' shares a panel, '*' matches "
                                    "any text (default: ") +
                            DefaultPlotColumns() + ")");
    plotCmd->add_option("--size", plot.size, "Picture size WxH (default: 1400 wide, 150 pixels a panel)");

    SpectrogramOptions spectrogram;
    auto* spectrogramCmd =
        cli.add_subcommand("spectrogram", "Print a WAV recording's levels and draw its spectrogram as a PNG");
    spectrogramCmd->add_option("wav", spectrogram.wav, "Recording (run --record-audio)")->required();
    spectrogramCmd->add_option("--out", spectrogram.out, "PNG file to write (default: levels only)");
    spectrogramCmd->add_option("--size", spectrogram.size, "Picture size WxH (default: 1400x600)");

    std::string bakeScene;
    auto* bakeCmd =
        cli.add_subcommand("bake-terrain", "Bake the terrain ground entities of a scene into its file");
    bakeCmd->add_option("scene", bakeScene, "Scene name or scene file")->required();

    CrashOptions crash;
    auto* crashCmd =
        cli.add_subcommand("crash", "Drive a car into an obstacle headless and print what broke");
    crashCmd->add_option("car", crash.car, "Car template")->required();
    crashCmd->add_option("--speed", crash.speed, "Speed at the start, km/h")->required();
    crashCmd->add_option("--angle", crash.angle, "0 nose first, 90 right side first, 180 tail first (deg)");
    crashCmd->add_option("--into", crash.into, "What it hits")->check(CLI::IsMember({"wall", "car", "pole"}));
    crashCmd->add_option("--out", crash.out, "PNG of the car after the crash");
    crashCmd->add_option("--body", crash.body, "Wear a built body of this style (Saloon, Van, ...) instead");

    GalleryOptions gallery;
    auto* galleryCmd =
        cli.add_subcommand("gallery", "Draw every body style and car template into PNGs and an index");
    galleryCmd->add_option("--out", gallery.out, "Folder for the pictures and index.html")->required();
    galleryCmd->add_option("--size", gallery.size, "Picture size WxH")->capture_default_str();

    RaceOptions race;
    auto* raceCmd = cli.add_subcommand("race", "Race AI cars headless on a circuit and print the results");
    raceCmd->add_option("scene", race.scene, "Scene with a start grid")->capture_default_str();
    raceCmd->add_option("--ai", race.ai, "AI cars on the grid")->capture_default_str();
    raceCmd->add_option("--laps", race.laps, "Laps to race")->capture_default_str();
    // Bound to the same `seed` as `run --seed`, but with a pointer of its own, so both have to be
    // tested after parsing.
    auto* raceSeed = raceCmd->add_option("--seed", seed, "Seed for the race's random numbers");
    raceCmd->add_option("--config", race.config,
                        "Settings of every AI: easy, medium or hard (default: a mix)");
    raceCmd->add_option("--results", race.results, "JSON file of the results");
    DriftOptions drift;
    // These two helpers add their own subcommand to `cli` and return it; the pointer is needed for
    // the dispatch below. They must be called before parse(), or the command would be unknown.
    CLI::App* driftCmd = AddDriftCommand(cli, drift);
    PursuitOptions pursuit;
    CLI::App* pursuitCmd = AddPursuitCommand(cli, pursuit);

    auto* listCmd = cli.add_subcommand("list", "List things the game knows");
    std::string what;
    // A word added to this list also needs a home in the dispatch: "scenes" goes to ListScenes,
    // and the other words are passed on to ListTemplates as typed.
    listCmd->add_option("what", what, "What to list")
        ->required()
        ->check(CLI::IsMember({"scenes", "cars", "bikes", "trailers"}));

    auto* rosterCmd = cli.add_subcommand("roster", "Measure every roster car and print the table");
    int rosterJobs = 4;
    // The range keeps zero and negative job counts from reaching RosterTable; `--jobs 0` is a
    // parse error.
    rosterCmd->add_option("--jobs", rosterJobs, "Cars measured at once")
        ->capture_default_str()
        ->check(CLI::Range(1, 64));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here as an exception too: exit() prints the help and returns 0. For real
        // errors it prints the message and returns one of CLI11's own codes, which is folded into
        // 2, the program's code for bad input. A missing `--out` for `screenshot` therefore ends
        // with 2.
        const int code = cli.exit(e);
        return code == 0 ? 0 : 2;
    }

    game.assets = assets;
    // Only the three checked words can get this far, so the last branch stands for "local" and not
    // for unknown text.
    game.ads = ads == "off" ? GameOptions::Ads::Off
                            : (ads == "fail" ? GameOptions::Ads::Fail : GameOptions::Ads::Local);
    // Left unset unless a folder was named, because PlayScene takes an unset `prefs` as the sign
    // to keep settings between sessions.
    if (!prefs.empty()) game.prefs = std::filesystem::path(prefs);
    // An Option converts to true when it was present on the command line. Without either option
    // game.seed keeps its own default instead of being overwritten with 0.
    if (*seedOpt || *raceSeed) game.seed = seed;
    game.inputTrack = inputTrack;
    // The IsMember check has already limited the text to "day" or "dusk", so the outcome is not
    // tested here.
    ParseTimeOfDay(timeOfDay, game.time);

    // A subcommand converts to true when it was parsed. At most one can be, so the order of these
    // tests does not matter, but a new subcommand needs its line here, or it would end up in
    // PlayDefault.
    if (*runCmd) return RunScene(game, run);
    if (*shotCmd) return Screenshot(game, shot);
    if (*playCmd) return PlayScene(game, playScene, playSeconds);
    if (*checkCmd) {
        std::vector<std::filesystem::path> paths(files.begin(), files.end());
        return CheckFiles(game, paths);
    }
    if (*cartestCmd) return CarTest(game, cartestCar, cartestTelemetry, cartestTrailer);
    if (*bakeCmd) return BakeTerrain(game, bakeScene);
    if (*galleryCmd) return Gallery(game, gallery);
    if (*crashCmd) return Crash(game, crash);
    // Plot and Spectrogram take only their own options, no GameOptions: they work from a recorded
    // CSV or WAV.
    if (*plotCmd) return Plot(plot);
    if (*spectrogramCmd) return Spectrogram(spectrogram);
    if (*listCmd) return what == "scenes" ? ListScenes(game) : ListTemplates(game, what);
    if (*rosterCmd) return RosterTable(game, rosterJobs);
    if (*raceCmd) return RunRace(game, race);
    if (*driftCmd) return Drift(game, drift);
    if (*pursuitCmd) return Pursuit(game, pursuit);
    return PlayDefault(game);
}

}  // namespace app
