// The player's damage diagram on the shipped proving ground follows a crash as it happens.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Game.h"
#include "game/GameController.h"
#include "game/PlayerController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/RigidBody.h"
#include "host/ui/UiImage.h"
#include "hud/CarStateUI.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace {

// Drives the real scene into a wall and compares the icon colours with the health the car itself
// reports, so the expected colours follow whatever damage the physics produces.
TEST(HudDamageScene, TheEngineAndFrontWheelIconsTakeTheirHealthColoursInTheCrash) {
    app::GameOptions options;
    options.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
    app::Game game(options);
    host::Host& h = game.Host();
    ASSERT_TRUE(h.LoadSceneNow("proving_ground"));
    h.Frame(0.02f);
    const auto controllers = h.FindComponents<Zorvan::GameController>();
    ASSERT_FALSE(controllers.empty());
    Zorvan::CarController* car = controllers.front()->PlayerCar1();
    auto* player = dynamic_cast<Zorvan::PlayerController*>(controllers.front()->Player1());
    ASSERT_TRUE(car && player);
    host::Node* hudNode = player->GetNode().Find("CarStateUI");
    auto* hud = hudNode ? hudNode->GetComponent<Zorvan::CarStateUI>() : nullptr;
    ASSERT_TRUE(hud && hud->EngineImage && hud->WheelImages.size() == 4);
    ASSERT_TRUE(hud->EngineImage->GetNode().ActiveInHierarchy());
    // One second of frames lets the car settle. An intact part has its own colour, apart from the
    // low-to-high blend used once it is damaged.
    for (int i = 0; i < 50; ++i)
        h.Frame(0.02f);
    EXPECT_EQ(hud->EngineImage->Color, hud->FullHPPartColor);

    host::Node& wall = h.CreateNode("Wall");
    host::Node& root = car->GetNode();
    // The wall is 1 deep and centred 4.5 ahead of the car's origin, so its near face is 4 ahead.
    // It takes the car's rotation to stand square to its path.
    wall.SetPosition(root.TransformPoint({0, 1, 4.5f}));
    wall.SetRotation(root.Rotation());
    wall.AddComponent<host::BoxCollider>()->Size = {12, 2, 1};
    // 110 km/h is about 30.6 m/s, so the 1.2 seconds of frames below are ample to reach the wall.
    car->RB->SetVelocity(root.Forward() * (110 / 3.6f));
    for (int i = 0; i < 60; ++i)
        h.Frame(0.02f);

    const float engine = car->EngineHealth();
    ASSERT_LT(engine, 1);
    EXPECT_EQ(hud->EngineImage->Color, host::Lerp(hud->LowHPPartColor, hud->HightHPPartColor, engine));
    const auto* frontLeft = car->Wheels[0].Get();
    // The crash need not hurt this wheel. At full health the blend does not apply, so the colour
    // is compared only after damage.
    if (frontLeft->HealthPercent() < 1) {
        EXPECT_EQ(hud->WheelImages[0]->Color,
                  host::Lerp(hud->LowHPPartColor, hud->HightHPPartColor, frontLeft->HealthPercent()));
    }
    EXPECT_EQ(hud->WheelImages[2]->Color, hud->FullHPPartColor);  // the rear stays whole
}

}  // namespace
