/*
 * Sets up the host that the program's commands run on, and lets them add the renderer or devices
 * they need. The constructor works in a fixed order: the log sink first, so that later errors are
 * counted, then component types, prefs, resources, physics, audio, input and UI. The result is
 * headless; UseNullRenderer, ConnectOverlay and UseDevices are called on the finished object.
 * Problems are kept as counts, which callers read through ErrorCount and FileErrors to choose an
 * exit code.
 */
#include "app/Game.h"

#include <cstdio>
#include <cstdlib>

#include "ai/RegisterAIComponents.h"
#include "camera/RegisterCameraComponents.h"
#include "content/DefaultClips.h"
#include "content/PrimitiveMeshes.h"
#include "content/RegisterContentComponents.h"
#include "content/UiSprites.h"
#include "damage/RegisterDamageComponents.h"
#include "engine/audio/OpenAlAudio.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/physics/BulletWorld.h"
#include "engine/platform/InputTrack.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/FilePrefs.h"
#include "engine/render/Renderer.h"
#include "engine/scene/JsonResources.h"
#include "engine/ui/InstallUi.h"
#include "engine/ui/LoadingIndicator.h"
#include "engine/ui/LocalAdverts.h"
#include "engine/ui/UiOverlay.h"
#include "feedback/RegisterFeedbackComponents.h"
#include "foundation/RegisterFoundationComponents.h"
#include "game/RegisterGameComponents.h"
#include "ground/RegisterGroundComponents.h"
#include "host/audio/AudioDevice.h"
#include "host/audio/RegisterAudioComponents.h"
#include "host/input/Input.h"
#include "host/input/RegisterInputAssets.h"
#include "host/mesh/RegisterHostComponents.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/render/RegisterRenderComponents.h"
#include "host/ui/RegisterUiComponents.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "hud/RegisterHudComponents.h"
#include "input/RegisterInputComponents.h"
#include "race/RegisterRaceComponents.h"
#include "vehicle/RegisterVehicleComponents.h"

namespace app {

// A requested folder or an environment value is returned without checking that it exists, and an
// empty variable counts as unset. The working directory's folder must hold scenes.json, so an
// unrelated folder named assets is not taken.
std::filesystem::path FindAssets(const std::filesystem::path& requested) {
    if (!requested.empty()) return requested;
    if (const char* env = std::getenv("ZORVAN_ASSETS"); env && *env) return env;
    if (std::filesystem::exists("assets/scenes.json")) return "assets";
    return ZORVAN_SOURCE_ASSETS;
}

Game::Game(const GameOptions& options) : assets_(FindAssets(options.assets)) {
    host::Log& log = host_.GetLog();
    // The sink below does the printing, in its own format.
    log.SetConsole(false);
    // quiet is copied, since the options may be gone when later lines arrive. The captured this
    // ties the sink to the object's address, so a Game must stay where it was built.
    sink_ = log.AddSink([this, quiet = options.quiet](host::LogLevel level, std::string_view line) {
        // Counted before the quiet test, so a quiet run still shows its errors in ErrorCount.
        if (level == host::LogLevel::Error) ++errors_;
        if (quiet) return;
        const char* prefix = level == host::LogLevel::Warning ? "warning: " : "";
        // A string_view need not end in a null character, so its length is passed along.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    });

    // Types are registered before the resources are installed, so they are known by the time a
    // template is built.
    auto& registry = host_.Statics<host::ComponentRegistry>();
    host::RegisterHostComponents(registry);
    host::RegisterInputAssets(registry);
    host::RegisterAudioComponents(registry);
    host::RegisterRenderComponents(registry);
    host::RegisterPhysicsComponents(registry);
    host::RegisterUiComponents(registry);
    Zorvan::RegisterFoundationComponents(registry);
    Zorvan::RegisterGroundComponents(registry);
    Zorvan::RegisterVehicleComponents(registry);
    Zorvan::RegisterAIComponents(registry);
    Zorvan::RegisterRaceComponents(registry);
    Zorvan::RegisterDamageComponents(registry);
    Zorvan::RegisterFeedbackComponents(registry);
    Zorvan::RegisterGameComponents(registry);
    Zorvan::RegisterInputComponents(registry);
    Zorvan::RegisterCameraComponents(registry);
    Zorvan::RegisterHudComponents(registry);
    content::RegisterContentComponents(registry);

    // The message goes in as an argument, not as the format, so braces in it are printed as they
    // are. Through the sink, a report raises errors_ and a warning does not.
    auto report = [&log](const std::string& message) { log.Error("{0}", message); };
    // A corrupt file set aside is a recovered fault: the game starts with defaults.
    auto warn = [&log](const std::string& message) { log.Warning("{0}", message); };
    // An explicit folder wins over persistentPrefs; with neither, no FilePrefs is made.
    if (options.prefs)
        host_.SetPrefs(std::make_unique<engine::FilePrefs>(*options.prefs, report, warn));
    else if (options.persistentPrefs)
        host_.SetPrefs(std::make_unique<engine::FilePrefs>(report, warn));

    host_.SetSeedOverride(options.seed);
    // Kept as a plain pointer for FileErrors; Game does not delete it.
    resources_ = &engine::JsonResources::Install(host_, assets_);
    engine::BulletWorld::Install(host_);
    content::InstallDefaultClips(host_);
    content::InstallPrimitiveMeshes(host_);
    content::InstallUiSprites(host_);
    // Headless: sources keep exact state without a sound card; a window swaps in OpenAL.
    host_.Install<host::AudioDevice>(std::make_unique<engine::RecordingAudio>());
    host::Input& input = host_.Install(std::make_unique<host::Input>(host_));
    // A bare assets folder (a test's, a tool's) may have no input map; named inputs then read 0.
    if (std::filesystem::exists(assets_ / "input.json")) input.LoadAxes("input");
    input.SetTouchEmulation(options.touch);
    // A track that cannot be installed is added to the count by hand and the setup goes on, so
    // callers must look at ErrorCount.
    if (!options.inputTrack.empty() && !engine::InputTrack::Install(host_, options.inputTrack)) ++errors_;
    InstallTimeOfDay(host_, options.time);
    engine::InstallUi(host_);
    engine::LoadingIndicator::Install(host_);
    if (options.ads != GameOptions::Ads::Off)
        engine::LocalAdverts::Install(host_, options.ads == GameOptions::Ads::Fail
                                                 ? engine::LocalAdverts::Mode::Fail
                                                 : engine::LocalAdverts::Mode::Local);
}

void Game::UseNullRenderer() {
    engine::RenderOptions ro;
    ro.kind = engine::RendererKind::Null;
    // InstallRenderer can return null, and then there is nothing to connect the overlay to.
    if (engine::Renderer* r = engine::InstallRenderer(host_, ro)) ConnectOverlay(*r);
}

void Game::ConnectOverlay(engine::Renderer& renderer) {
    engine::ConnectUiOverlay(renderer, host_);
}

void Game::UseDevices(bool touch) {
    engine::Platform::Install(host_, engine::Platform::Options{touch});
    // Installed under the same AudioDevice type as the constructor's RecordingAudio, whose place
    // it takes.
    host_.Install<host::AudioDevice>(std::make_unique<engine::OpenAlAudio>(host_));
}

std::size_t Game::FileErrors() const {
    // The resources keep this count themselves, apart from errors_.
    return resources_->FileErrors();
}

// Members are destroyed in reverse order of declaration, so sink_ goes before host_ and the
// subscription ends while the log still exists.
Game::~Game() = default;

}  // namespace app
