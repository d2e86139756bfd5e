#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/TimeOfDay.h"
#include "host/core/Host.h"

namespace engine {
class JsonResources;
class Renderer;
}  // namespace engine

namespace app {

struct GameOptions {
    std::filesystem::path assets;                // empty: found by FindAssets
    std::optional<std::filesystem::path> prefs;  // a prefs folder; none: kept in memory
    bool persistentPrefs = false;                // use the user's config folder when `prefs` is unset
    std::optional<std::uint64_t> seed;
    std::filesystem::path inputTrack;  // scripted input (--input); empty: none
    bool touch = false;                // the touch interface on a desktop, the mouse as a finger
    bool quiet = false;  // log lines counted, not printed (a checker's own report, a fuzzer's millions)
    TimeOfDay time = TimeOfDay::Day;
    // Full-screen adverts (--ads): our own local cards, none, or a service whose every load fails.
    enum class Ads { Local, Off, Fail } ads = Ads::Local;
};

// The assets folder: --assets, else $ZORVAN_ASSETS, else ./assets, else the source tree's.
std::filesystem::path FindAssets(const std::filesystem::path& requested);

// A host with every component type registered, the resources over the assets folder, prefs and a
// log that writes errors as bare lines to stderr.
class Game {
public:
    explicit Game(const GameOptions& options);
    ~Game();

    host::Host& Host() { return host_; }
    // Headless drawing: visibility, effects and the UI overlay run as they would in a window.
    void UseNullRenderer();
    // Draws the UI over every frame of a renderer made elsewhere (screenshots, the window).
    void ConnectOverlay(engine::Renderer& renderer);
    // The real devices for windowed play: SDL input events and OpenAL sound.
    void UseDevices(bool touch);
    const std::filesystem::path& Assets() const { return assets_; }
    // Errors logged so far, setting-up included (a bad input track counts).
    int ErrorCount() const { return errors_; }
    // Lines reported so far about files that failed to load (a template, the settings, a
    // material): a run that met any exits 2 once it has reported them all.
    std::size_t FileErrors() const;

private:
    host::Host host_;
    std::filesystem::path assets_;
    host::Subscription sink_;
    engine::JsonResources* resources_ = nullptr;
    int errors_ = 0;
};

}  // namespace app
