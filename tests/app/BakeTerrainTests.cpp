/*
 * Runs the bake-terrain command on small scenes in a temporary assets folder and compares its
 * output and the scene file with exact texts. The bake takes the strongest layer of each splat map
 * cell from the Terrain on the entity's node, and writes the result and the cell size into that
 * entity's JSON, leaving the rest of the text as it was. The first test bakes twice, then loads
 * the file in the game and asks for ground at two points. The second checks that a scene that
 * cannot be baked gives an error and stays untouched.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/RunZorvan.h"
#include "ground/GroundDetection.h"
#include "ground/TerrainGroundEntity.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

using app_test::Result;

Result Zorvan(const std::string& assets, std::vector<std::string> args) {
    args.insert(args.begin(), {"--assets", assets});
    return app_test::RunZorvan(std::move(args));
}

class TempAssets {
public:
    TempAssets() { fs::create_directories(dir_ / "scenes"); }
    // Creates no folders, so rel must lie directly in the root or under scenes/.
    std::string Write(const std::string& rel, const std::string& text) const {
        std::ofstream(dir_ / rel) << text;
        return (dir_ / rel).string();
    }
    std::string Read(const std::string& rel) const {
        std::ifstream in(dir_ / rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Root() const { return dir_.string(); }

private:
    // Must stay declared before dir_: members are initialised in declaration order, and dir_ takes
    // its path from this one.
    test::TempAssets folder_;  // a fresh folder: another checkout may run this test at once
    fs::path dir_ = folder_.Root();
};

// Cell (x, z) of the splat map is at z * R + x; the bake stores it at x * R + z, so (1, 0) -> 2
// and (0, 1) -> 1 show which way round it went. Cell (0, 1) is a tie of layers 1 and 2.
constexpr const char* kScene = R"(// authored by hand; the bake keeps this
{
  "settings": {"seed": 7},
  "nodes": [
    {
      "name": "Patch",
      "position": [10, 0, 20],
      "components": [
        {"type": "Terrain", "Size": [40, 2, 30], "AlphamapResolution": 2,
         "Layers": [{"Name": "road"}, {"Name": "grass"}, {}],
         "Alphamap": [1, 0, 0,  0, 0, 1,  0, 0.5, 0.5,  0, 0, 0]},
        {
          "type": "TerrainGroundEntity",
          "GroundConfigs": [{"TextureIndex": 1, "GroundConfig": {"Caption": "grass", "WheelStiffness": 0.6}}] // last
        }
      ]
    },
    {"name": "Parent", "children": [
      {"name": "Stale", "components": [
        {"type": "Terrain", "AlphamapResolution": 1, "Layers": [{}, {}], "Alphamap": [0, 1]},
        {"type": "TerrainGroundEntity", "StepX": 99, "DominateTextures": [7, 7]}]}
    ]}
  ]
}
)";

// Steps are size over resolution: 40 / 2 = 20 and 30 / 2 = 15. Cells (0, 0), (1, 0), (0, 1), (1,
// 1) give layers 0, 2, 1, 0: the tie goes to the lower layer and a cell with no weight to layer 0.
// Stored at x * R + z, that reads 0, 1, 2, 0. In Stale, the old StepX and DominateTextures are
// replaced where they stand and the missing StepZ is added at the end. The comment after the last
// member stays behind the new last one.
constexpr const char* kBaked = R"(// authored by hand; the bake keeps this
{
  "settings": {"seed": 7},
  "nodes": [
    {
      "name": "Patch",
      "position": [10, 0, 20],
      "components": [
        {"type": "Terrain", "Size": [40, 2, 30], "AlphamapResolution": 2,
         "Layers": [{"Name": "road"}, {"Name": "grass"}, {}],
         "Alphamap": [1, 0, 0,  0, 0, 1,  0, 0.5, 0.5,  0, 0, 0]},
        {
          "type": "TerrainGroundEntity",
          "GroundConfigs": [{"TextureIndex": 1, "GroundConfig": {"Caption": "grass", "WheelStiffness": 0.6}}],
          "DominateTextures": [
            0, 1,
            2, 0
          ],
          "StepX": 20,
          "StepZ": 15 // last
        }
      ]
    },
    {"name": "Parent", "children": [
      {"name": "Stale", "components": [
        {"type": "Terrain", "AlphamapResolution": 1, "Layers": [{}, {}], "Alphamap": [0, 1]},
        {"type": "TerrainGroundEntity", "StepX": 100, "DominateTextures": [1], "StepZ": 100}]}
    ]}
  ]
}
)";

TEST(BakeTerrainTest, BakesEveryEntityIntoTheFileAndKeepsTheRest) {
    TempAssets assets;
    assets.Write("scenes.json", R"(["patch"])");
    assets.Write("scenes/patch.json", kScene);

    const Result r = Zorvan(assets.Root(), {"bake-terrain", "patch"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Each count is the number of cells a layer won, and the counts add up to the cell total: 2 +
    // 1 + 1 = 4. A layer without a name is shown as # and its index.
    EXPECT_EQ(r.out,
              "Patch: 2x2 cells, per layer: road 2, grass 1, #2 1\n"
              "Stale: 1x1 cells, per layer: #0 0, #1 1\n");
    EXPECT_EQ(assets.Read("scenes/patch.json"), kBaked);

    // Baking again changes nothing.
    EXPECT_EQ(Zorvan(assets.Root(), {"bake-terrain", "patch"}).code, 0);
    // Patch now holds all three members, so this bake has to replace them where the first one
    // inserted them. A second set of keys or shifted spacing would show here.
    EXPECT_EQ(assets.Read("scenes/patch.json"), kBaked);

    // The game reads the baked file back and answers from it.
    app::GameOptions options;
    options.assets = assets.Root();
    app::Game game(options);
    ASSERT_TRUE(game.Host().LoadSceneNow("patch"));
    const host::Node& patch = game.Host().ActiveScene().GetRoot(0);
    const auto* entity = patch.GetComponent<Zorvan::TerrainGroundEntity>();
    ASSERT_NE(entity, nullptr);
    // Relative to the node at (10, 0, 20) the point is (5, 20): 5 / 20 gives x 0 and 20 / 15 gives
    // z 1. That is layer 1, which has the grass entry. With the axes swapped, the lookup would
    // find layer 2 and return the default.
    EXPECT_EQ(entity->GetGroundConfig({10 + 5, 0, 20 + 20})->Caption, "grass");        // cell (0, 1)
    EXPECT_EQ(entity->GetGroundConfig({10 + 25, 0, 20 + 5}), &entity->DefaultConfig);  // layer 2: no entry
}

TEST(BakeTerrainTest, RefusesWhatCannotBeBakedAndLeavesTheFileAlone) {
    TempAssets assets;
    struct Case {
        const char* name;
        const char* text;
        const char* error;  // after the path
    };
    // Positions are line and column counted from 1, and point at the opening brace of the entity's
    // component, not at the Terrain. In "short", 2x2 cells of one layer need 4 weights and 3 are
    // given. "none" has no entity to point at, so its message carries only the path.
    const Case cases[] = {
        {"none", R"({"nodes": [{"name": "Flat", "components": [{"type": "Terrain"}]}]})",
         ": no TerrainGroundEntity to bake\n"},
        {"unpainted",
         "{\"nodes\": [\n  {\"name\": \"T\", \"components\": [\n    {\"type\": \"TerrainGroundEntity\"}, "
         "{\"type\": \"Terrain\"}]}\n]}",
         ":3:5: node 'T': TerrainGroundEntity: the Terrain has no splat map (Layers and Alphamap must be "
         "painted)\n"},
        {"short",
         R"({"nodes": [{"name": "T", "components": [{"type": "TerrainGroundEntity"},
            {"type": "Terrain", "AlphamapResolution": 2, "Layers": [{}], "Alphamap": [1, 1, 1]}]}]})",
         ":1:41: node 'T': TerrainGroundEntity: the Terrain's splat map holds 3 weights, not 2x2 cells of 1 "
         "layers\n"},
        {"bare", R"({"nodes": [{"name": "T", "components": [{"type": "TerrainGroundEntity"}]}]})",
         ":1:41: node 'T': TerrainGroundEntity: no Terrain on the node to bake from\n"},
    };
    for (const Case& c : cases) {
        const std::string rel = std::string("scenes/") + c.name + ".json";
        const std::string path = assets.Write(rel, c.text);
        // The scene is given by its path here, so no scenes.json is needed to find it.
        const Result r = Zorvan(assets.Root(), {"bake-terrain", path});
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // Compared whole, so the message must be the only error output.
        EXPECT_EQ(r.err, path + c.error) << c.name;
        EXPECT_EQ(assets.Read(rel), c.text) << c.name;
    }

    // A bare name that matches no scene is reported by the command itself, with no file position.
    const Result unknown = Zorvan(assets.Root(), {"bake-terrain", "nowhere"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("zorvan bake-terrain: unknown scene 'nowhere'"), std::string::npos)
        << unknown.err;
}

}  // namespace
