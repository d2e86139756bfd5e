/*
 * Carries out the commands that run, draw, play, check and list scenes, each returning a process
 * exit code. The ones that open a scene share a path: check the arguments, build a Game, stop if
 * it reports errors, resolve the scene name, load the scene, then step or draw it. Bad arguments
 * are refused before the Game is built, and messages go to stderr so that stdout carries only
 * results. File errors met while a headless run or a screenshot is under way are looked at
 * separately, after the frames have run.
 */
#include "app/Commands.h"

#include "host/core/Application.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/AudioRecording.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderCommands.h"
#include "engine/scene/CheckFile.h"
#include "host/core/Screen.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"
#include "host/reflect/StateHash.h"
#include "input/touch/MobileButtonsPanel.h"

namespace app {

// Prints the reason itself, so a caller only has to turn false into an exit code.
bool WriteRecording(const AudioRecording& audio, const std::filesystem::path& path) {
    std::string error;
    if (audio.Write(path, error)) return true;
    std::fprintf(stderr, "zorvan run: %s\n", error.c_str());
    return false;
}

namespace {

// Joins names for the unknown-scene message: "a" and "b" give "a, b", and an empty list gives
// "none" so that the brackets are never blank.
std::string SceneListText(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

}  // namespace

// The scene to open: the requested one, or the first of the list. Empty (said on stderr) when
// there is none such.
std::string ResolveScene(Game& game, const std::string& requested, const char* command) {
    const std::vector<std::string>& scenes = game.Host().Service<host::Resources>()->SceneNames();
    // An empty result is the only sign of failure, and the message is already printed by then, so
    // callers just return 2.
    if (requested.empty()) {
        if (scenes.empty())
            std::fprintf(stderr, "%s: no scenes listed\n", (game.Assets() / "scenes.json").c_str());
        return scenes.empty() ? std::string() : scenes.front();
    }
    // The match is exact, capitals included.
    if (std::find(scenes.begin(), scenes.end(), requested) == scenes.end()) {
        std::fprintf(stderr, "zorvan %s: unknown scene '%s' (scenes: %s)\n", command, requested.c_str(),
                     SceneListText(scenes).c_str());
        return {};
    }
    return requested;
}

// Rounds up, so a partly filled last step still counts, after taking off a small tolerance that
// absorbs rounding. With 10 s of 1/60 s steps, n is about 600 and the tolerance 0.00006, so a
// quotient a hair above 600 still gives 600, not 601. With 1.01 s of 0.02 s steps, n is 50.5 and
// the result 51. Zero seconds gives 0. `step` must be above zero.
std::int64_t WholeSteps(double seconds, double step) {
    const double n = seconds / step;
    return static_cast<std::int64_t>(std::ceil(n - std::max(1e-9, n * 1e-7)));
}

namespace {

// NaN fails every comparison, so each test is written to hold only for good values.
bool ValidRun(const RunOptions& run) {
    // Both values are tested before returning, so a command line with two bad values gets both
    // messages at once.
    bool ok = true;
    if (!(run.seconds >= 0 && run.seconds <= MaxRunSeconds)) {
        std::fprintf(stderr, "zorvan run: --seconds must be from 0 to %.0f (got %g)\n", MaxRunSeconds,
                     run.seconds);
        ok = false;
    }
    if (!(run.frameTime >= MinFrameTime && run.frameTime <= MaxFrameTime)) {
        std::fprintf(stderr, "zorvan run: --frame-time must be from %g to %g s (got %g)\n", MinFrameTime,
                     MaxFrameTime, run.frameTime);
        ok = false;
    }
    return ok;
}

}  // namespace

int RunScene(const GameOptions& gameOptions, const RunOptions& run) {
    // Has to come first: WholeSteps divides by the frame time and turns the quotient into an
    // integer, which only works for values within these limits.
    if (!ValidRun(run)) return 2;
    if (!run.car.empty()) return RunCar(gameOptions, run);
    Game game(gameOptions);
    if (game.ErrorCount()) return 2;  // e.g. an input track that does not parse
    host::Host& h = game.Host();
    const std::string scene = ResolveScene(game, run.scene, "run");
    if (scene.empty() || !h.LoadSceneNow(scene)) return 2;
    game.UseNullRenderer();
    // Built only when a recording was asked for, since it attaches to the host. Being unable to
    // set it up returns 1, as the input was not at fault; failing to write the file later returns
    // 2.
    std::optional<AudioRecording> audio;
    if (!run.recordAudio.empty()) {
        audio.emplace(h);
        if (!audio->Ok()) return 1;
    }

    // The clock starts after loading and is read before the WAV is written, so the real-time
    // factor covers only the frames and their audio capture.
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t frames = WholeSteps(run.seconds, run.frameTime);
    // Capture follows each Frame one to one, so the recording advances together with game time.
    for (std::int64_t i = 0; i < frames; ++i) {
        h.Frame(static_cast<float>(run.frameTime));
        if (audio) audio->Capture();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (audio && !WriteRecording(*audio, run.recordAudio)) return 2;

    const host::Time& t = h.GetTime();
    const double simulated = t.NowPrecise();
    // The counts are cast to the exact types the format names, as printf cannot convert them. The
    // ratio is guarded against a wall time of zero, which a run of 0 seconds could give.
    std::printf(
        "%s: %.2f s simulated, %lld frames, %lld physics steps, %.3f s wall, %.0fx real time, state "
        "%016llx\n",
        h.ActiveScene().Name().c_str(), simulated, static_cast<long long>(t.FrameCount()),
        static_cast<long long>(t.FixedStepCount()), wall, wall > 0 ? simulated / wall : 0.0,
        static_cast<unsigned long long>(host::StateHash(h)));
    // Tested after the run and after the summary, so a file that failed to load on the way still
    // changes the exit code even though the frames completed.
    return game.FileErrors() ? 2 : 0;
}

// "L,R,T,B" pixels, each finite and not negative.
bool ParseInsets(const std::string& text, float (&insets)[4]) {
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a comma, the last at the end of the text. "0,0,44,34" fills
        // 0, 0, 44, 34; "1,2,3" fails for want of a third comma; "1,2,3,4,5" leaves "4,5" as the
        // last part, where strtof stops at the comma and the part is refused.
        const std::size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos) return false;
        const std::string part = text.substr(start, end - start);
        char* rest = nullptr;
        const float value = std::strtof(part.c_str(), &rest);
        // The empty test is needed because strtof reads "" as 0 with nothing left over, which
        // would let "1,,3,4" through. isfinite refuses "inf" and "nan", which strtof accepts.
        if (part.empty() || *rest != '\0' || !std::isfinite(value) || value < 0) return false;
        insets[i] = value;
        start = end + 1;
    }
    return true;
}

int Screenshot(const GameOptions& gameOptions, const ShotOptions& shot) {
    int width = 0, height = 0;
    if (!engine::ParseSize(shot.size, width, height)) {
        std::fprintf(stderr, "zorvan screenshot: --size must be WxH, e.g. 1280x720 (got '%s')\n",
                     shot.size.c_str());
        return 2;
    }
    float insets[4] = {0, 0, 0, 0};
    if (!shot.safeInsets.empty() && !ParseInsets(shot.safeInsets, insets)) {
        std::fprintf(stderr,
                     "zorvan screenshot: --safe-insets must be LEFT,RIGHT,TOP,BOTTOM pixels (got '%s')\n",
                     shot.safeInsets.c_str());
        return 2;
    }
    // Pixels along the diagonal divided by its inches: 1280x720 on 6 inches is about 1468.6 / 6,
    // or 245 pixels per inch. 0 means no diagonal was given and leaves the screen's density alone.
    const float dpi =
        shot.diagonal > 0 ? static_cast<float>(std::hypot(width, height) / shot.diagonal) : 0.0f;
    // A negative diagonal needs its own test, since it leaves dpi at 0 and would otherwise pass as
    // not given.
    if (shot.diagonal < 0 ||
        (shot.diagonal > 0 && (dpi < host::Screen::MinDpi || dpi > host::Screen::MaxDpi))) {
        std::fprintf(
            stderr, "zorvan screenshot: --diagonal %g gives %.0f pixels per inch at %dx%d (%g..%g allowed)\n",
            shot.diagonal, dpi, width, height, host::Screen::MinDpi, host::Screen::MaxDpi);
        return 2;
    }
    Game game(gameOptions);
    if (game.ErrorCount()) return 2;
    const std::string scene = ResolveScene(game, shot.scene, "screenshot");
    if (scene.empty() || !game.Host().LoadSceneNow(scene)) return 2;
    host::Host& h = game.Host();
    host::Screen& screen = h.Statics<host::Screen>();
    if (dpi > 0) screen.SetDpi(dpi);
    // The order changes here: the text is left, right, top, bottom, while this call is given left,
    // bottom, right, top. "1,2,3,4" is passed as 1, 4, 2, 3.
    screen.SetSafeInsets(insets[0], insets[3], insets[1], insets[2]);
    // Once everything has started, the drawers open as their button would open them.
    host::Subscription opener;
    // A one-shot callback: it ends its own subscription after the first call, so the drawers are
    // not opened again in later frames. It holds `opener` by reference, so that variable must stay
    // in scope until engine::Screenshot has returned.
    if (shot.openDrawer)
        opener = h.LateFrame.Subscribe([&h, &opener] {
            for (Zorvan::MobileButtonsPanel* drawer : h.FindComponents<Zorvan::MobileButtonsPanel>())
                drawer->Open();
            opener.Reset();
        });
    engine::ScreenshotOptions options;
    options.frames = shot.frames;
    options.width = width;
    options.height = height;
    options.out = shot.out;
    options.onRenderer = [&game](engine::Renderer& r) { game.ConnectOverlay(r); };
    // Asked through a callback because files can still fail while the frames run, after the
    // ErrorCount test above has passed.
    options.mayWrite = [&game] { return game.FileErrors() == 0; };
    return engine::Screenshot(h, options);
}

int PlayScene(const GameOptions& gameOptions, const std::string& requested, double seconds) {
    // Either variable is enough, for X11 or for Wayland.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "zorvan play: no display (set DISPLAY or use 'zorvan run')\n");
        return 2;
    }
    GameOptions options = gameOptions;
    // Only when no --prefs folder was named; a named folder is used as given.
    options.persistentPrefs = !options.prefs;  // a player's settings last between sessions
    Game game(options);
    if (game.ErrorCount()) return 2;
    const std::string scene = ResolveScene(game, requested, "play");
    if (scene.empty()) return 2;
    game.UseDevices(options.touch);
    if (!game.Host().LoadSceneNow(scene)) return 2;
    engine::PlayOptions play;
    bool quit = false;
    // Window events are pumped here, so `quit` is up to date before it is tested. Three things end
    // the session: the window or system asking, the game itself asking, or the time limit, which
    // counts real time and is off at 0.
    play.quitRequested = [&] {
        engine::PumpEvents(game.Host(), quit);
        return quit || game.Host().Statics<host::Application>().QuitRequested() ||
               (seconds > 0 && game.Host().GetTime().RealtimeSinceStartup() >= seconds);
    };
    play.onRenderer = [&game](engine::Renderer& r) { game.ConnectOverlay(r); };
    return engine::Play(game.Host(), play);
}

int CheckFiles(const GameOptions& gameOptions, const std::vector<std::filesystem::path>& files) {
    // The game only lends its registry and providers: its own loading errors would repeat what
    // checking the files says.
    GameOptions quiet = gameOptions;
    quiet.quiet = true;
    Game game(quiet);
    const auto& registry = game.Host().Statics<host::ComponentRegistry>();
    std::size_t bad = 0;
    for (const auto& file : files) {
        // Goes on after a bad file, so one call reports the errors of the whole list. `bad` counts
        // files, not errors: five errors in one of three files print five lines and "1 of 3".
        const auto errors =
            engine::CheckFile(file, registry, gameOptions.assets, game.Host().Service<host::Resources>());
        for (const auto& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        if (!errors.empty()) ++bad;
    }
    if (bad) {
        std::fprintf(stderr, "%zu of %zu files have errors\n", bad, files.size());
        return 2;
    }
    std::printf("%zu files OK\n", files.size());
    return 0;
}

int ListScenes(const GameOptions& gameOptions) {
    Game game(gameOptions);
    // The numbers start at 0, and scene 0 is the one opened when a command gets no name. Loading
    // errors are looked at only after printing, so whatever was listed is still shown.
    const auto& scenes = game.Host().Service<host::Resources>()->SceneNames();
    for (std::size_t i = 0; i < scenes.size(); ++i)
        std::printf("%zu %s\n", i, scenes[i].c_str());
    return game.ErrorCount() ? 2 : 0;
}

int PlayDefault(const GameOptions& gameOptions) {
    // The empty name picks the first scene, and 0 sets no time limit. Without a display the same
    // scene runs headless for 10 s at the default 1/60 s a frame, 600 frames, and prints its
    // summary.
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return PlayScene(gameOptions, {}, 0);
    RunOptions run;
    run.seconds = 10;
    return RunScene(gameOptions, run);
}

}  // namespace app
