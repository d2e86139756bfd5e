/*
 * Follows a press of the menu or restart button through the advert components to the scene load it
 * must end in, whatever the advert service does. AdvertScene builds the game with a chosen
 * service, replaces the scene source by one that records names, and links the initialiser, the
 * pacer and the interstitial on one node. The tests call the pacer's methods, advance frames at 60
 * per second, and then compare the recorded loads with the info log. The frames matter:
 * initialising, loading and the scene switch are answered over later frames, not inside the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/ui/LoadingIndicator.h"
#include "engine/ui/LocalAdverts.h"
#include "game/AdsInitializer.h"
#include "game/AdsPacer.h"
#include "game/InterstitialAd.h"
#include "host/core/Application.h"
#include "host/core/Host.h"
#include "host/core/Log.h"

namespace {

// A driving scene's advert objects in a game with the shipped assets and the chosen service;
// scene loads are recorded, not built.
struct AdvertScene {
    // The order matters: platform and scene source are set before the first load, and the
    // components are made after it, in the scene they belong to.
    explicit AdvertScene(app::GameOptions::Ads ads,
                         host::RuntimePlatform platform = host::RuntimePlatform::Desktop)
        : game(Options(ads)) {
        host::Host& h = game.Host();
        h.GetLog().SetConsole(false);
        h.Statics<host::Application>().SetPlatform(platform);
        // Records the name and makes a single node instead of reading scene data, and returns true
        // so the load counts as done.
        h.SetSceneSource({"menu", "circuit"}, [this](host::Host& at, std::string_view name) {
            loads.emplace_back(name);
            at.CreateNode("loaded");
            return true;
        });
        h.LoadSceneNow("circuit");
        // Drops the set-up load of "circuit", so that loads holds just what the buttons cause.
        loads.clear();
        // Holds back waking until the constructor ends, so the components wake with their ids and
        // links already filled in.
        host::Host::AwakeBatch batch(h);
        host::Node& node = h.CreateNode("ads");
        ad = node.AddComponent<InterstitialAd>();
        auto* init = node.AddComponent<AdsInitializer>();
        init->_androidGameId = "1234";
        init->_iOSGameId = "5678";
        init->interstitialAd = ad;
        pacer = node.AddComponent<AdsPacer>();
        pacer->adloader = ad;
        initializer = init;
    }
    static app::GameOptions Options(app::GameOptions::Ads ads) {
        app::GameOptions o;
        o.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
        o.ads = ads;
        o.quiet = true;
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            game.Host().Frame(1.0f / 60);
    }
    // Keeps info lines containing "Ad", case-sensitively, which takes in "Advert service
    // initialised" as well as "Loading Ad: ..."; lines of other levels are left out.
    std::vector<std::string> Info() const {
        std::vector<std::string> out;
        for (const host::LogLine& l : log.Lines())
            if (l.level == host::LogLevel::Info && l.text.find("Ad") != std::string::npos)
                out.push_back(l.text);
        return out;
    }
    // Null when no service is installed or it is of another type, so tests that use the result
    // need a mode that installs LocalAdverts.
    engine::LocalAdverts* Service() {
        return dynamic_cast<engine::LocalAdverts*>(game.Host().Service<host::AdvertService>());
    }

    app::Game game;
    // Must stay declared after game, whose log it is built from: members are constructed in this
    // order and destroyed in reverse. It is in place before the constructor body runs, so messages
    // from the set-up are captured.
    host::LogCapture log{game.Host().GetLog()};
    std::vector<std::string> loads;
    InterstitialAd* ad = nullptr;
    AdsInitializer* initializer = nullptr;
    AdsPacer* pacer = nullptr;
};

TEST(AdvertsScene, MenuButtonShowsTheCardOverTheNextSceneUntilItCloses) {
    AdvertScene s(app::GameOptions::Ads::Local);
    s.Frames(3);  // initialised, then loaded
    s.pacer->menuWithAdsMethod();
    // The frame drawn before the switch says the next scene is loading; the one after does not.
    const auto* loading = s.game.Host().Service<engine::LoadingIndicator>();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->Showing());
    s.Frames(2);
    EXPECT_FALSE(loading->Showing());
    EXPECT_EQ(s.loads, std::vector<std::string>{"menu"});
    ASSERT_NE(s.Service(), nullptr);
    EXPECT_TRUE(s.Service()->Showing());
    // The card's full showing time in frames of 1/60 s, plus two frames so that rounding cannot
    // leave it open.
    s.Frames(static_cast<int>(engine::LocalAdverts::ShowSeconds * 60) + 2);
    EXPECT_FALSE(s.Service()->Showing());
    EXPECT_EQ(s.Info(),
              (std::vector<std::string>{"Advert service initialised", "Loading Ad: Interstitial_Android",
                                        "Showing Ad: Interstitial_Android"}));
}

// Talks to the service directly. The callbacks left as {} record nothing, so an answer arriving
// through one of them would leave a gap in calls and fail the comparison.
TEST(AdvertsScene, LocalServiceAnswersInTheServicesOrder) {
    AdvertScene s(app::GameOptions::Ads::Local);
    std::vector<std::string> calls;
    engine::LocalAdverts& ads = *s.Service();
    ads.Initialize("id", true, {[&] { calls.push_back("initialised"); }, {}});
    ads.Load("unit", {[&](const std::string&) { calls.push_back("loaded"); }, {}});
    // Gives the service a frame to answer the load before the unit is shown.
    s.Frames(1);
    ads.Show("unit",
             {{},
              [&](const std::string&) { calls.push_back("shown"); },
              {},
              [&](const std::string&, host::AdvertService::Completion) { calls.push_back("completed"); }});
    s.Frames(static_cast<int>(engine::LocalAdverts::ShowSeconds * 60) + 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"initialised", "loaded", "shown", "completed"}));
}

// A service that fails both to load and to show must not hold up the restart: the scene load is
// recorded within a frame of the press.
TEST(AdvertsScene, FailingServiceLogsAndTheButtonsActAtOnce) {
    AdvertScene s(app::GameOptions::Ads::Fail);
    s.Frames(3);
    s.pacer->restartWithsAdsMethods();
    s.Frames(1);
    EXPECT_EQ(s.loads, std::vector<std::string>{"circuit"});
    EXPECT_FALSE(s.Service()->Showing());
    const std::vector<std::string> info = s.Info();
    // Asserted rather than expected, because the lines below index into the list.
    ASSERT_EQ(info.size(), 5u);
    EXPECT_EQ(info[2],
              "Error loading Ad Unit: Interstitial_Android - NoFill - adverts are set to fail (--ads fail)");
    EXPECT_EQ(info[3], "Showing Ad: Interstitial_Android");
    EXPECT_EQ(info[4],
              "Error showing Ad Unit Interstitial_Android: NotReady - no advert loaded for this unit");
}

// With the iPhone platform the initialiser picks the second game id, and the unit name in the log
// ends in iOS.
TEST(AdvertsScene, RestartBeforeTheFirstAdvertLoadedStillRestarts) {
    AdvertScene s(app::GameOptions::Ads::Local, host::RuntimePlatform::IPhone);
    s.pacer->restartWithsAdsMethods();          // nothing initialised or loaded yet
    EXPECT_EQ(s.initializer->_gameId, "5678");  // before the restart takes the component away
    s.Frames(2);
    EXPECT_EQ(s.loads, std::vector<std::string>{"circuit"});
    const std::vector<std::string> info = s.Info();
    // Searched for rather than indexed, as this test does not fix what else is logged or in which
    // order.
    EXPECT_NE(std::find(info.begin(), info.end(),
                        "Error showing Ad Unit Interstitial_iOS: NotReady - no advert loaded for this unit"),
              info.end());
}

// With no service at all, the button still loads the menu within one frame.
TEST(AdvertsScene, OffInstallsNoServiceAndTheButtonsStillAct) {
    AdvertScene s(app::GameOptions::Ads::Off);
    s.Frames(2);
    s.pacer->menuWithAdsMethod();
    s.Frames(1);
    EXPECT_EQ(s.loads, std::vector<std::string>{"menu"});
    EXPECT_EQ(s.Service(), nullptr);
}

}  // namespace
