// The player couples the proving ground's parked box trailer with the T key, and with the touch
// panel's TRAILER button, through the real input, player templates and physics.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/Game.h"
#include "camera/CameraController.h"
#include "game/GameController.h"
#include "game/PlayerController.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/input/Input.h"
#include "host/input/KeyCode.h"
#include "host/ui/UiButton.h"
#include "input/touch/MobileUI.h"
#include "vehicle/CarController.h"
#include "vehicle/TrailerController.h"

namespace {

using host::KeyCode;

// Runs the whole game on the proving ground frame by frame and checks that the player's car
// couples and uncouples the parked trailer. PlayerGame owns the game, loads the scene and looks up
// the car, the camera rig and the trailer. A test backs the car up until a connector is in reach,
// then toggles the coupling by key or by button and runs a frame before it looks at the result.
// The rig's target size shows whether the camera counts the trailer in.
constexpr float Dt = 1.0f / 60;

class PlayerGame {
    app::Game game_;

public:
    // Refers into game_, so game_ has to be declared first: members are initialised in declaration
    // order.
    host::Host& h;
    host::Input* input = nullptr;
    Zorvan::GameController* gc = nullptr;

    explicit PlayerGame(bool touch) : game_(Options(touch)), h(game_.Host()) {
        input = h.Service<host::Input>();
        // If the scene does not load, gc stays null and Car() and Rig() give null, which the tests
        // assert on before they drive.
        if (!h.LoadSceneNow("proving_ground")) return;
        const auto controllers = h.FindComponents<Zorvan::GameController>();
        gc = controllers.empty() ? nullptr : controllers.front();
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            h.Frame(Dt);
    }
    // The frame after the release lets the game see the key up, so a second press of the same key
    // counts as new.
    void Press(KeyCode key) {
        input->SetKey(key, true);
        Frames(1);
        input->SetKey(key, false);
        Frames(1);
    }
    Zorvan::CarController* Car() const { return gc ? gc->PlayerCar1() : nullptr; }
    Zorvan::CameraController* Rig() const {
        auto* player = gc ? dynamic_cast<Zorvan::PlayerController*>(gc->Player1()) : nullptr;
        host::Node* node = player ? player->GetNode().Find("CameraController") : nullptr;
        return node ? node->GetComponent<Zorvan::CameraController>() : nullptr;
    }
    // Searches the scene's root nodes only; the first one of that name decides, and without the
    // component the result is null.
    Zorvan::TrailerController* Trailer(const char* name) {
        host::Scene& scene = h.ActiveScene();
        for (std::size_t i = 0; i < scene.RootCount(); ++i)
            if (scene.GetRoot(i).Name() == name)
                return scene.GetRoot(i).GetComponent<Zorvan::TrailerController>();
        return nullptr;
    }
    // Backs the player's car up until a trailer's connector is in reach, then stops it.
    bool ReverseIntoReach() {
        Zorvan::CarController* car = Car();
        input->SetKey(KeyCode::S, true);
        // At most 600 frames, 10 s, so a car that never gets there ends the loop instead of
        // hanging it.
        for (int i = 0; i < 600 && !car->CanConnectTrailer; ++i)
            Frames(1);
        input->SetKey(KeyCode::S, false);
        input->SetKey(KeyCode::Space, true);
        Frames(60);
        input->SetKey(KeyCode::Space, false);
        // Read again after the stop, since the car may have rolled out of reach.
        return car->CanConnectTrailer;
    }

private:
    // Static, because it is called while game_ is still being built.
    static app::GameOptions Options(bool touch) {
        app::GameOptions o;
        o.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
        o.touch = touch;
        return o;
    }
};

TEST(TrailerControlsScene, TheTKeyCouplesTheParkedTrailerAndUncouplesIt) {
    PlayerGame g(false);
    Zorvan::CarController* car = g.Car();
    Zorvan::TrailerController* trailer = g.Trailer("BoxTrailer");
    ASSERT_NE(car, nullptr);
    ASSERT_NE(trailer, nullptr);
    ASSERT_NE(g.Rig(), nullptr);
    const float alone = g.Rig()->TargetSize();
    EXPECT_FLOAT_EQ(alone, car->Size);

    g.Press(KeyCode::T);  // nothing in reach yet
    EXPECT_FALSE(car->ConnectedTrailer);
    ASSERT_TRUE(g.ReverseIntoReach());
    EXPECT_EQ(car->NearestTrailer.Get(), trailer);
    g.Press(KeyCode::T);
    EXPECT_EQ(car->ConnectedTrailer.Get(), trailer);
    EXPECT_FLOAT_EQ(g.Rig()->TargetSize(), car->Size + trailer->Size);

    // Pulled away, the trailer comes along.
    const host::Vector3 parked = trailer->GetNode().Position();
    g.input->SetKey(KeyCode::W, true);
    // 6 s of throttle.
    g.Frames(360);
    g.input->SetKey(KeyCode::W, false);
    EXPECT_GT(host::Distance(parked, trailer->GetNode().Position()), 5);

    g.Press(KeyCode::T);
    EXPECT_FALSE(car->ConnectedTrailer);
    EXPECT_FLOAT_EQ(g.Rig()->TargetSize(), alone);
}

TEST(TrailerControlsScene, TheTouchTrailerButtonCouplesToo) {
    PlayerGame g(true);
    Zorvan::CarController* car = g.Car();
    Zorvan::MobileUI* panel = Zorvan::MobileUI::Instance(g.h);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->TrailerButton);
    ASSERT_TRUE(g.ReverseIntoReach());
    panel->TrailerButton->PointerClick({});
    g.Frames(1);
    EXPECT_EQ(car->ConnectedTrailer.Get(), g.Trailer("BoxTrailer"));
    panel->TrailerButton->PointerClick({});
    g.Frames(1);
    EXPECT_FALSE(car->ConnectedTrailer);
}

}  // namespace
