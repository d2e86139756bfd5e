/*
 * Checks that the surface painted on the terrain patch is the one the game looks up, and that it
 * reaches the tyres of a car standing there. The first test asks the scene's ground entity
 * directly at one point per region; the second parks a car at the same points and reads its
 * wheels. Both take their points and expected values from one table, whose index selects the
 * terrain layer as well as the ground config. Configs are compared by address, so a different
 * config with equal values does not pass.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CarSession.h"
#include "app/Game.h"
#include "app/ScriptedDriver.h"
#include "ground/GroundDetection.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/TerrainGroundEntity.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/physics/TerrainCollider.h"
#include "host/render/Terrain.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace {

namespace fs = std::filesystem;

app::GameOptions SourceAssets() {
    app::GameOptions options;
    options.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
    return options;
}

// Looks at the scene's root nodes only, not at their children. The first match wins, and null
// means that no root has the name.
host::Node* Root(host::Host& h, const std::string& name) {
    host::Scene& scene = h.ActiveScene();
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        if (scene.GetRoot(i).Name() == name) return &scene.GetRoot(i);
    return nullptr;
}

// A point well inside each painted region of the patch, and that layer's surface.
struct Layer {
    // Position in both the terrain's `Layers` and the entity's `GroundConfigs`, so the two lists
    // must keep the same order.
    int index;
    const char* name;
    float stiffness;
    float x, z;  // m from the patch's corner
};
constexpr Layer kLayers[] = {
    {0, "asphalt", 1.0f, 32, 32},
    {1, "grass", 0.6f, 12, 32},
    {2, "sand", 0.5f, 52, 16},
    {3, "gravel", 0.75f, 52, 48},
};

TEST(TerrainPatchScene, LookupAnswersThePaintedLayerOfEachRegion) {
    app::Game game(SourceAssets());
    host::Host& h = game.Host();
    ASSERT_TRUE(h.LoadSceneNow("proving_ground"));
    host::Node* patch = Root(h, "TerrainPatch");
    ASSERT_NE(patch, nullptr);
    const auto* terrain = patch->GetComponent<host::Terrain>();
    auto* entity = patch->GetComponent<Zorvan::TerrainGroundEntity>();
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(entity, nullptr);
    // With equal sizes, each table index below is a valid position in `GroundConfigs`.
    ASSERT_EQ(entity->GroundConfigs.size(), std::size(kLayers));
    EXPECT_EQ(Zorvan::GroundDetection::GetGroundEntity(*patch), entity);

    const host::Vector3 corner = patch->Position();
    for (const Layer& l : kLayers) {
        // The patch's position is its corner, so table offsets are simply added: with the corner
        // at (-140, 0.005, 80), grass at (12, 32) is looked up at (-128, 0.005, 112).
        const host::Vector3 at = corner + host::Vector3{l.x, 0, l.z};
        EXPECT_EQ(terrain->DominantLayer(at), l.index) << l.name;  // painted where the table says
        EXPECT_EQ(terrain->Layers[static_cast<std::size_t>(l.index)].Name, l.name);
        const Zorvan::GroundConfig* config = entity->GetGroundConfig(at);
        EXPECT_EQ(config, &entity->GroundConfigs[static_cast<std::size_t>(l.index)].GroundConfig) << l.name;
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->Caption, l.name);
        EXPECT_FLOAT_EQ(config->WheelStiffness, l.stiffness) << l.name;
    }
    // The object patches and the default agree with the terrain's surfaces of the same name.
    EXPECT_FLOAT_EQ(
        Root(h, "GrassPatch")->GetComponent<Zorvan::ObjectGroundEntity>()->GroundConfig.WheelStiffness, 0.6f);
    EXPECT_FLOAT_EQ(
        Root(h, "GravelPatch")->GetComponent<Zorvan::ObjectGroundEntity>()->GroundConfig.WheelStiffness,
        0.75f);
    // Ground without an entity of its own should grip like the asphalt layer, at 1.0.
    EXPECT_FLOAT_EQ(Zorvan::GroundDetection::GetDefaultGroundConfig(h)->WheelStiffness, 1.0f);

    // The stored bake is the splat map's, and the collider is the drawn surface.
    const std::vector<std::uint8_t> stored = entity->DominateTextures;
    const float stepX = entity->StepX, stepZ = entity->StepZ;
    // Baking again overwrites the entity's own fields, so the stored bytes and steps had to be
    // copied first; otherwise the new bake would be compared with itself.
    ASSERT_TRUE(entity->CacheDominantTextures());
    EXPECT_EQ(entity->DominateTextures, stored) << "repainted without `zorvan bake-terrain proving_ground`";
    EXPECT_EQ(entity->StepX, stepX);
    EXPECT_EQ(entity->StepZ, stepZ);
    const auto* collider = patch->GetComponent<host::TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    // Equal heights alone would not do: the same samples on another grid or scaled to another size
    // make a different surface.
    EXPECT_EQ(collider->Resolution, terrain->HeightmapResolution);
    EXPECT_EQ(collider->Size, terrain->Size);
    EXPECT_EQ(collider->Heights, terrain->Heights);
}

// A car parked on each region: every wheel reports that layer's surface and hands its stiffness
// to the tyre.
TEST(TerrainPatchScene, WheelsOnEachLayerTakeItsStiffness) {
    for (const Layer& l : kLayers) {
        SCOPED_TRACE(l.name);
        // Dropped from just above the highest bump; it settles on its springs where it lands.
        const host::Vector3 corner{-140, 0.005f, 80};
        // For grass this puts the car at (-128, 0.705, 112).
        const app::CarSession::Pose pose{corner + host::Vector3{l.x, 0.4f + 0.3f, l.z},
                                         host::Quaternion::Identity()};
        app::CarSession s(SourceAssets(), "proving_ground", "sedan", "test", pose);
        ASSERT_TRUE(s.Ok());
        // Set before the first step, so that the car is held while it settles and does not roll
        // off its region.
        s.Driver().Inputs.handBrake = true;
        for (int i = 0; i < 100; ++i)
            s.Step();

        const host::Node* patch = Root(s.Host(), "TerrainPatch");
        ASSERT_NE(patch, nullptr);
        // The pose had to be chosen before the session loaded the scene, so the corner is written
        // out above. If the patch is moved, this stops the test before the wheels are judged on
        // the wrong ground.
        ASSERT_EQ(patch->Position(), corner);
        auto* entity = patch->GetComponent<Zorvan::TerrainGroundEntity>();
        // Taken from this session's own entity, since the wheels are compared by address and each
        // pass loads its own scene.
        const Zorvan::GroundConfig* expected =
            &entity->GroundConfigs[static_cast<std::size_t>(l.index)].GroundConfig;
        // Without wheels the loop below would check nothing and still pass.
        ASSERT_FALSE(s.Car().Wheels.empty());
        for (const auto& ref : s.Car().Wheels) {
            const Zorvan::Wheel* wheel = ref.Get();
            ASSERT_NE(wheel, nullptr);
            EXPECT_TRUE(wheel->IsGrounded());
            // Follows the surface link by link: the wheel finds the config, takes its stiffness,
            // and passes it on to the collider's forward friction. On sand the last two must both
            // read 0.5.
            EXPECT_EQ(wheel->CurrentGroundConfig(), expected);
            EXPECT_FLOAT_EQ(wheel->GroundStiffness(), l.stiffness);
            EXPECT_FLOAT_EQ(wheel->WheelCollider()->ForwardFriction.Stiffness, l.stiffness);
        }
    }
}

}  // namespace
