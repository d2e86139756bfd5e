// The physics layers of the shipped content: every car the game can build is on a vehicle layer,
// the static world on a road layer, and the player's camera stops at the world but at no car.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "camera/CameraController.h"
#include "foundation/B.h"
#include "foundation/LayerSettings.h"
#include "game/GameController.h"
#include "game/PlayerController.h"
#include "host/core/Node.h"
#include "host/physics/Collider.h"
#include "host/reflect/Resources.h"
#include "vehicle/VehicleController.h"

namespace {

namespace fs = std::filesystem;
using Zorvan::GameBalance::LayerSettings;

// A layer is a bit number and a mask has one bit per layer: with mask 8 (binary 1000), a node on
// layer 3 gives 8 >> 3 = 1 and passes, while layer 2 gives 2, whose lowest bit is 0.
bool OnLayerOf(const host::Node& node, int mask) {
    return (mask >> node.Layer()) & 1;
}

bool UnderAVehicle(const host::Node& node) {
    return node.GetComponentInParent<Zorvan::VehicleController>(true) != nullptr;
}

// The game is declared before the reference to its host because members are initialised in
// declaration order. The run owns the game, so the host and the nodes found through it must not be
// used after the run ends.
class LayersRun {
    app::Game game_;

public:
    host::Host& h;
    std::shared_ptr<LayerSettings> layers;
    bool loaded = false;

    // The frame runs even when the scene failed to load, so a test has to check `loaded` before it
    // relies on anything in the scene.
    explicit LayersRun(bool touch) : game_(Options(touch)), h(game_.Host()) {
        layers = host::Resources::Load<LayerSettings>(h, "LayerSettings");
        loaded = h.LoadSceneNow("proving_ground");
        h.Frame(1.0f / 60);  // the game controller builds the player
    }
    // Goes from the first game controller to its player and on to the player's camera node. A
    // missing link gives null, as it would before the constructor's frame has built the player.
    Zorvan::CameraController* Camera() const {
        const auto controllers = h.FindComponents<Zorvan::GameController>();
        auto* player = controllers.empty() ? nullptr : controllers.front()->Player1();
        host::Node* node = player ? player->GetNode().Find("CameraController") : nullptr;
        return node ? node->GetComponent<Zorvan::CameraController>() : nullptr;
    }
    int Errors() const { return game_.ErrorCount(); }

private:
    static app::GameOptions Options(bool touch) {
        app::GameOptions o;
        o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        o.touch = touch;
        return o;
    }
};

TEST(ShippedLayersScene, CarsOnVehicleLayersTheWorldOnRoadLayersAndTheCameraStopsOnlyAtTheWorld) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch player template" : "desktop player template");
        LayersRun r(touch);
        ASSERT_TRUE(r.loaded);
        ASSERT_TRUE(r.layers);
        const int road = r.layers->RoadMask;
        const int vehicles = r.layers->VehicleMask;
        // An empty mask would let the overlap check and the camera checks below pass without
        // proving anything.
        ASSERT_NE(road, 0);
        ASSERT_NE(vehicles, 0);
        EXPECT_EQ(road & vehicles, 0);

        // Every car of the settings' list, built here as the game would build it.
        const Zorvan::GameBalance::GameSettings* settings = Zorvan::B::GameSettings(r.h);
        ASSERT_NE(settings, nullptr);
        // The cars are built before the collider sweep, so that it meets their colliders as well
        // as those of the scene.
        for (const auto& ref : settings->AvailableVehicles) {
            Zorvan::VehicleController* car = host::Instantiate(r.h, ref);
            ASSERT_NE(car, nullptr) << ref.Key();
            EXPECT_TRUE(OnLayerOf(car->GetNode(), vehicles))
                << ref.Key() << " on layer " << car->GetNode().Layer();
        }
        // Counts the colliders outside vehicles that are on a road layer. A misplaced one records
        // a failure and adds 0, so the sweep goes on and names each offender.
        int world = 0;
        for (host::Collider* collider : r.h.FindComponents<host::Collider>()) {
            const host::Node& node = collider->GetNode();
            if (UnderAVehicle(node))
                EXPECT_TRUE(OnLayerOf(node, vehicles)) << node.Name() << " on layer " << node.Layer();
            else
                world += OnLayerOf(node, road)
                             ? 1
                             : (ADD_FAILURE() << node.Name() << " on layer " << node.Layer(), 0);
        }
        EXPECT_GE(world, 5) << "floor, terrain, patches, ramp, wall";

        Zorvan::CameraController* camera = r.Camera();
        ASSERT_NE(camera, nullptr);
        // The camera's mask must hold every road bit, but may hold others: with road 6, a mask of
        // 7 passes and a mask of 2 fails.
        EXPECT_EQ(camera->ObstacleMask & road, road) << "stops at the world";
        EXPECT_EQ(camera->ObstacleMask & vehicles, 0) << "and at no car";
        EXPECT_EQ(r.Errors(), 0);
    }
}

}  // namespace
