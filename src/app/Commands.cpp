#include "app/Commands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/scene/CheckFile.h"
#include "host/ComponentRegistry.h"
#include "host/Resources.h"
#include "host/StateHash.h"

namespace app {

namespace {

std::string SceneListText(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

}  // namespace

int RunScene(const GameOptions& gameOptions, const RunOptions& run) {
    if (!(run.seconds >= 0) || !(run.frameTime > 0)) {
        std::fprintf(stderr, "zorvan run: --seconds must be >= 0 and --frame-time > 0\n");
        return 2;
    }
    Game game(gameOptions);
    if (game.ErrorCount()) return 2;  // e.g. an input track that does not parse
    host::Host& h = game.Host();
    const auto* resources = h.Service<host::Resources>();
    const std::vector<std::string>& scenes = resources->SceneNames();
    std::string scene = run.scene;
    if (scene.empty()) {
        if (scenes.empty()) {
            std::fprintf(stderr, "%s: no scenes listed\n", (game.Assets() / "scenes.json").c_str());
            return 2;
        }
        scene = scenes.front();
    }
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) {
        std::fprintf(stderr, "zorvan run: unknown scene '%s' (scenes: %s)\n", scene.c_str(),
                     SceneListText(scenes).c_str());
        return 2;
    }
    if (!h.LoadSceneNow(scene)) return 2;

    const auto start = std::chrono::steady_clock::now();
    const auto frames = static_cast<std::int64_t>(std::ceil(run.seconds / run.frameTime - 1e-9));
    for (std::int64_t i = 0; i < frames; ++i)
        h.Frame(static_cast<float>(run.frameTime));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const host::Time& t = h.GetTime();
    const double simulated = t.NowPrecise();
    std::printf(
        "%s: %.2f s simulated, %lld frames, %lld physics steps, %.3f s wall, %.0fx real time, state "
        "%016llx\n",
        h.ActiveScene().Name().c_str(), simulated, static_cast<long long>(t.FrameCount()),
        static_cast<long long>(t.FixedStepCount()), wall, wall > 0 ? simulated / wall : 0.0,
        static_cast<unsigned long long>(host::StateHash(h)));
    return 0;
}

int CheckFiles(const GameOptions& gameOptions, const std::vector<std::filesystem::path>& files) {
    Game game(gameOptions);
    const auto& registry = game.Host().Statics<host::ComponentRegistry>();
    std::size_t bad = 0;
    for (const auto& file : files) {
        const auto errors = engine::CheckFile(file, registry, gameOptions.assets);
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
    const auto& scenes = game.Host().Service<host::Resources>()->SceneNames();
    for (std::size_t i = 0; i < scenes.size(); ++i)
        std::printf("%zu %s\n", i, scenes[i].c_str());
    return game.ErrorCount() ? 2 : 0;
}

int PlayDefault(const GameOptions& gameOptions) {
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (display) std::fprintf(stderr, "zorvan: no window backend in this build yet; running headless\n");
    RunOptions run;
    run.seconds = 10;
    GameOptions options = gameOptions;
    options.persistentPrefs = !options.prefs;
    return RunScene(options, run);
}

}  // namespace app
