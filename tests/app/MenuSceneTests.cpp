#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/Game.h"
#include "game/GameController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"

namespace {

namespace fs = std::filesystem;

// Presses `key` `count` times from `t`, one press every 0.05 s; returns the time after.
double Presses(std::string& track, const char* key, int count, double t) {
    for (int i = 0; i < count; ++i, t += 0.05) {
        track += R"({"t": )" + std::to_string(t) + R"(, "key:)" + key + R"(": true},)";
        track += R"({"t": )" + std::to_string(t + 0.025) + R"(, "key:)" + key + R"(": false},)";
    }
    return t;
}

// A player in the menu picks car 17 (16 steps forwards) and car 40 as the second (22 steps back
// from car 1, through 61), then walks down to a scene and drives: the scene has car 17 under the
// player and car 40 next in the controller's list.
TEST(MenuScene, PickedCarsAreThePlayersAndTheSecondInTheDrivingScene) {
    struct Case {
        const char* scene;
        int downs;  // presses of Down from the first scene button
    };
    for (const Case c : {Case{"proving_ground", 0}, Case{"circuit", 1}}) {
        SCOPED_TRACE(c.scene);
        const fs::path dir =
            fs::temp_directory_path() / ("zorvan-menu-" + std::to_string(::getpid()) + "-" + c.scene);
        fs::create_directories(dir);
        std::string track = "[";
        double t = Presses(track, "RightArrow", 16, 0.5);
        t = Presses(track, "LeftArrow", 22, t);
        t = Presses(track, "DownArrow", c.downs, t);
        Presses(track, "Return", 1, t + 0.2);
        track.back() = ']';
        std::ofstream(dir / "track.json") << track;

        app::GameOptions options;
        options.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        options.inputTrack = dir / "track.json";
        options.quiet = true;
        options.ads = app::GameOptions::Ads::Off;
        app::Game game(options);
        host::Host& h = game.Host();
        ASSERT_TRUE(h.LoadSceneNow("menu"));
        for (int frame = 0; frame < 60 * 5 && h.ActiveScene().Name() == "menu"; ++frame)
            h.Frame(1.0f / 60);
        ASSERT_EQ(h.ActiveScene().Name(), c.scene);
        h.Frame(1.0f / 60);  // the controller starts

        const auto controllers = h.FindComponents<Zorvan::GameController>();
        ASSERT_EQ(controllers.size(), 1u);
        const Zorvan::GameController& gc = *controllers.front();
        ASSERT_NE(gc.PlayerCar1(), nullptr);
        ASSERT_GE(gc.AllCars.size(), 2u);
        EXPECT_EQ(gc.PlayerCar1()->GetNode().Parent()->Name(), "First 17");
        EXPECT_EQ(gc.PlayerCar1()->VehicleName, "roster/merganser");
        EXPECT_EQ(gc.AllCars[1]->GetNode().Parent()->Name(), "Second 40");
        EXPECT_EQ(gc.AllCars[1]->VehicleName, "roster/moose");
        EXPECT_EQ(game.ErrorCount(), 0);
        fs::remove_all(dir);
    }
}

}  // namespace
