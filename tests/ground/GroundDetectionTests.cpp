/*
 * Tests ground lookup: which detector serves a scene, how a node maps to its ground entity, and
 * how a terrain turns painted layers into a ground configuration. The detector is reached through
 * static calls; asking for the default configuration can create it from a resource template, and
 * it remembers per node what it found. The terrain entity bakes the strongest layer of each
 * alphamap cell, then answers a position by finding its cell and the configuration entered for
 * that layer, falling back to a default.
 */
#include "ground/GroundDetection.h"

#include <gtest/gtest.h>

#include "engine/scene/JsonResources.h"
#include "foundation/RegisterFoundationComponents.h"
#include "ground/ObjectGroundEntity.h"
#include "ground/RegisterGroundComponents.h"
#include "ground/TerrainGroundEntity.h"
#include "host/render/Terrain.h"
#include "support/TestHost.h"

using Zorvan::GroundConfig;
using Zorvan::GroundDetection;

namespace {

class GroundDetectionTest : public ::testing::Test {
protected:
    // The template names its components as text, so the types have to be registered before one is
    // built from it.
    GroundDetectionTest() {
        Zorvan::RegisterFoundationComponents(t.Registry());
        Zorvan::RegisterGroundComponents(t.Registry());
        t.Registry().Register<host::Terrain>("Terrain");
    }
    // Writes the asset files, then installs the resources over them. The template file is written
    // in both cases; withTemplate decides only whether the settings name it, so false tests a
    // missing setting, not a missing file.
    void Install(bool withTemplate) {
        assets.Write("Settings.json", withTemplate
                                          ? R"({"ResourcesSettings": {"DefaultGroundDetection": "ground"}})"
                                          : R"({"ResourcesSettings": {}})");
        assets.Write("templates/ground.json", R"({"name": "GroundDetection", "components": [
            {"type": "GroundDetection", "DefaultGroundConfig": {"Caption": "asphalt", "WheelStiffness": 1}}]})");
        engine::JsonResources::Install(t.host, assets.Root());
    }
    // Counts log lines of any level whose whole text equals the argument; a line that merely
    // contains it does not count.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& line : t.log.Lines())
            n += line.text == text;
        return n;
    }

    test::TestHost t;
    test::TempAssets assets;
};

TEST_F(GroundDetectionTest, DefaultConfigCreatesExactlyOneDetector) {
    Install(true);
    const GroundConfig* first = GroundDetection::GetDefaultGroundConfig();
    ASSERT_NE(first, nullptr) << ::testing::PrintToString(t.Errors());
    EXPECT_EQ(first->Caption, "asphalt");
    // The same pointer means the second call reused the detector; the single creation line below
    // confirms it.
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), first);
    EXPECT_EQ(t.host.FindComponents<GroundDetection>().size(), 1u);
    EXPECT_EQ(Count("GroundDetection has been created"), 1);
}

TEST_F(GroundDetectionTest, WithoutTemplateTheDefaultIsUnavailable) {
    Install(false);
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), nullptr);
    // Two failed requests leave one error, so the failure is reported once and not on each call.
    EXPECT_EQ(t.Errors().size(), 1u) << ::testing::PrintToString(t.Errors());
}

TEST_F(GroundDetectionTest, SecondDetectorLosesItsComponentAndTheFirstStays) {
    auto* first = t.host.CreateNode("a").AddComponent<GroundDetection>();
    host::Node& b = t.host.CreateNode("b");
    b.AddComponent<GroundDetection>();
    t.Frame();
    EXPECT_EQ(GroundDetection::Instance(), first);
    EXPECT_EQ(b.GetComponent<GroundDetection>(), nullptr);
    // Only the surplus component is removed. Its node b stays in the scene, hence two roots.
    EXPECT_EQ(t.host.ActiveScene().RootCount(), 2u);
}

TEST_F(GroundDetectionTest, EntityLookupIsCachedPerNodeIncludingNone) {
    t.host.CreateNode("detector").AddComponent<GroundDetection>();
    host::Node& grass = t.host.CreateNode("grass");
    auto* entity = grass.AddComponent<Zorvan::ObjectGroundEntity>();
    entity->GroundConfig.WheelStiffness = 0.6f;
    host::Node& bare = t.host.CreateNode("bare");
    host::Node& child = t.host.CreateNode("child", &grass);

    EXPECT_EQ(GroundDetection::GetGroundEntity(grass), entity);
    // Asking before bare has an entity is what puts the empty answer into the cache that the later
    // check relies on.
    EXPECT_EQ(GroundDetection::GetGroundEntity(bare), nullptr);
    EXPECT_EQ(GroundDetection::GetGroundEntity(child), nullptr);  // the node itself, not its parents
    bare.AddComponent<Zorvan::ObjectGroundEntity>()->GroundConfig.WheelStiffness = 2;
    EXPECT_EQ(GroundDetection::GetGroundEntity(bare), nullptr);  // cached as none, not searched again
    EXPECT_EQ(entity->GetGroundConfig({}), &entity->GroundConfig);

    // The entity hands out the address of its own field, as checked above, yet a
    // default-constructed configuration in that field counts as unset.
    entity->GroundConfig = GroundConfig{};
    EXPECT_EQ(entity->GetGroundConfig({}), nullptr);  // an unset config answers none
}

TEST_F(GroundDetectionTest, LookupWithoutDetectorIsAnError) {
    host::Node& n = t.host.CreateNode("n");
    // Without a detector the lookup still returns normally, with null and one logged error.
    EXPECT_EQ(GroundDetection::GetGroundEntity(n), nullptr);
    EXPECT_EQ(t.Errors(), std::vector<std::string>{"Scene without GroundDetection"});
}

// A 4 x 4 splat map over a 40 x 40 m terrain: layer weights per cell chosen to test the bake.
class TerrainEntityTest : public GroundDetectionTest {
protected:
    // Places the terrain's corner at (-20, 0, 100), so lookups must convert world positions to
    // local ones before picking a cell. Cell (1, 2) is split between layers 1 and 2, (3, 0) is
    // layer 2 and (0, 3) is layer 1; the other cells keep zero weights.
    Zorvan::TerrainGroundEntity* Make(std::vector<Zorvan::TerrainGroundConfig> configs) {
        host::Node& n = t.host.CreateNode("terrain");
        n.SetPosition({-20, 0, 100});
        {
            host::Host::AwakeBatch batch(t.host);
            auto* terrain = n.AddComponent<host::Terrain>();
            terrain->Size = {40, 5, 40};
            terrain->Layers.resize(3);
            terrain->SetAlphamap(4, std::vector<float>(4 * 4 * 3, 0.0f));
            terrain->SetAlphamapWeight(1, 2, 1, 0.5f);  // half and half: the lower layer wins
            terrain->SetAlphamapWeight(1, 2, 2, 0.5f);
            terrain->SetAlphamapWeight(3, 0, 2, 0.9f);
            terrain->SetAlphamapWeight(0, 3, 1, 1.0f);
            auto* entity = n.AddComponent<Zorvan::TerrainGroundEntity>();
            entity->GroundConfigs = std::move(configs);
            entity->DefaultConfig.Caption = "default";
            // The bake has to follow the painting, since it records the weights as they stand at
            // this call.
            entity->CacheDominantTextures();
            return entity;
        }
    }
    // TextureIndex holds one byte, so index must lie in 0 to 255; the cast would turn 256 into 0
    // without complaint.
    static Zorvan::TerrainGroundConfig Entry(int index, const char* caption) {
        Zorvan::TerrainGroundConfig c;
        c.TextureIndex = static_cast<std::uint8_t>(index);
        c.GroundConfig.Caption = caption;
        return c;
    }
};

TEST_F(TerrainEntityTest, BakesDominantLayersXMajorWithTiesToTheLowerLayer) {
    auto* e = Make({});
    // 40 m over 4 cells gives steps of 10 m on both axes.
    EXPECT_FLOAT_EQ(e->StepX, 10);
    EXPECT_FLOAT_EQ(e->StepZ, 10);
    ASSERT_EQ(e->DominateTextures.size(), 16u);
    // The element is x * 4 + z, so cell (1, 2) is element 6 and (3, 0) is element 12. With the
    // axes swapped, (3, 0) would read element 3, which holds layer 1 instead of 2.
    EXPECT_EQ(e->DominateTextures[1 * 4 + 2], 1);  // half-and-half 1 and 2
    EXPECT_EQ(e->DominateTextures[3 * 4 + 0], 2);
    EXPECT_EQ(e->DominateTextures[0 * 4 + 3], 1);
    // Where all weights are zero no layer beats another, and the lowest, 0, is kept.
    EXPECT_EQ(e->DominateTextures[2 * 4 + 2], 0);  // unpainted
    EXPECT_EQ(Count("Dominant textures cached"), 1);
}

TEST_F(TerrainEntityTest, LookupReturnsThePaintedLayersConfig) {
    auto* e = Make({Entry(1, "grass"), Entry(2, "gravel")});
    struct Case {
        host::Vector3 at;
        const char* caption;
    };
    // Each offset from the corner is divided by the 10 m step and rounded down: 15 gives 1, 25
    // gives 2, 35 gives 3. An offset of 40 gives 4, one past the last cell, and has to be held at
    // 3.
    const Case cases[] = {
        {{-20 + 15, 0, 100 + 25}, "grass"},    // cell (1, 2)
        {{-20 + 35, 0, 100 + 5}, "gravel"},    // cell (3, 0)
        {{-20 + 25, 0, 100 + 25}, "default"},  // cell (2, 2): layer 0 has no entry
        {{-20 + 40, 0, 100 + 5}, "gravel"},    // the far edge stays in the grid
    };
    for (const Case& c : cases) {
        const GroundConfig* config = e->GetGroundConfig(c.at);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->Caption, c.caption) << c.at.x << ", " << c.at.z;
    }
}

TEST_F(TerrainEntityTest, DuplicateTextureIndexKeepsTheFirstAndSaysSo) {
    auto* e = Make({Entry(1, "first"), Entry(1, "second")});
    // The duplicate is already reported when Make returns, before a lookup has been made.
    EXPECT_EQ(t.Errors(),
              std::vector<std::string>{
                  "[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"});
    // The error leaves the entity usable: this point lies in cell (1, 2), whose layer 1 still
    // answers with the first entry.
    EXPECT_EQ(e->GetGroundConfig({-20 + 15, 0, 100 + 25})->Caption, "first");
}

}  // namespace
