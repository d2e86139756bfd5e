/*
 * Starts the game three times on one prefs directory, each start ending its scope before the next
 * begins. The first changes the quality through the menu's button, the second must come up with
 * that same level, and the third meets a damaged prefs.json. Menu loads the scene and runs a frame
 * for the first two; the third builds the game directly, since only its construction and stored
 * prefs matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/Game.h"
#include "game/QualitySwitch.h"
#include "host/core/Application.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Prefs.h"
#include "host/render/QualitySettings.h"
#include "host/ui/UiButton.h"

namespace {

namespace fs = std::filesystem;

struct Menu {
    explicit Menu(const fs::path& prefs) : game(Options(prefs)) {
        game.Host().GetLog().SetConsole(false);
        loaded = game.Host().LoadSceneNow("menu");
        game.Host().Frame(1.0f / 60);
    }
    static app::GameOptions Options(const fs::path& prefs) {
        app::GameOptions o;
        o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        o.prefs = prefs;
        o.quiet = true;
        o.ads = app::GameOptions::Ads::Off;
        return o;
    }
    host::Node* Button() {
        // The true argument takes in inactive nodes: the switch sits in a panel that starts
        // hidden, where the plain search finds none. Null means the scene has no switch.
        const auto all = game.Host().FindComponents<QualitySwitch>(true);
        return all.empty() ? nullptr : &all.front()->GetNode();
    }
    int Quality() { return game.Host().Statics<host::QualitySettings>().GetQualityLevel(); }
    // Must stay declared before log, whose initialiser uses this game; members are destroyed in
    // reverse, so the capture goes before the log it listens to.
    app::Game game;
    bool loaded = false;
    host::LogCapture log{game.Host().GetLog()};
};

// The shipped menu's quality button: a click is remembered by the next start of the game; a
// corrupt prefs file gives the defaults and one warning.
TEST(SettingsPrefsScene, QualitySurvivesARestartAndACorruptFileFallsBackOnce) {
    const fs::path dir = fs::temp_directory_path() / ("zorvan-prefs-" + std::to_string(::getpid()));
    // Process ids get reused, and prefs left by an earlier run would alter what the first start
    // reads.
    fs::remove_all(dir);
    fs::create_directories(dir);
    int chosen = -1;
    {
        Menu first(dir);
        ASSERT_TRUE(first.loaded);
        const int before = first.Quality();
        ASSERT_EQ(first.game.Host().FindComponents<QualitySwitch>().size(), 0u)
            << "the settings panel starts hidden";
        host::Node* button = first.Button();
        ASSERT_NE(button, nullptr);
        // The button's parent is switched on and a frame run before the click is raised directly
        // on the button, with no pointer input.
        button->Parent()->SetActive(true);
        first.game.Host().Frame(1.0f / 60);
        button->GetComponent<host::UiButton>()->OnClick.SafeInvoke();
        chosen = first.Quality();
        EXPECT_NE(chosen, before);
        // The frame cap follows the platform on every start.
        EXPECT_EQ(first.game.Host().Statics<host::Application>().TargetFrameRate(), 60);
    }
    {
        Menu second(dir);
        host::Node* button = second.Button();
        ASSERT_NE(button, nullptr);
        button->Parent()->SetActive(true);
        second.game.Host().Frame(1.0f / 60);
        EXPECT_EQ(second.Quality(), chosen);
    }
    // Replaces the saved file once the second game is gone. The doubled comma breaks the JSON
    // after a well-formed Quality entry, so the HasKey check below shows that nothing is salvaged
    // from the readable part.
    std::ofstream(dir / "prefs.json") << "{\"Quality\": 1,,";
    {
        // The warning comes as the game reads its prefs, before the scene: on the console.
        app::GameOptions options = Menu::Options(dir);
        options.quiet = false;
        ::testing::internal::CaptureStderr();
        app::Game third(options);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Counts line ends in everything captured, so a second warning or any other stderr line
        // fails here too.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("prefs.json"), std::string::npos) << err;
        EXPECT_FALSE(third.Host().GetPrefs().HasKey("Quality"));
        EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt"));
    }
    fs::remove_all(dir);
}

}  // namespace
