/*
 * Checks height, normal and layer lookups on a small terrain, and how it reports changes and bad
 * data. The fixture places a flat 3x3 grid away from the origin, so a lookup that forgets to
 * convert from world to local space gives wrong results. Each test then changes heights or layers
 * and compares samples with values worked out by hand.
 */
#include "host/render/Terrain.h"

#include <gtest/gtest.h>

#include "host/MathExpect.h"
#include "support/TestHost.h"

namespace {

using host::Vector3;

struct TerrainFixture : testing::Test {
    test::TestHost t;
    host::Terrain* terrain = nullptr;
    void SetUp() override {
        host::Node& n = t.host.CreateNode("ground");
        n.SetPosition({100, 5, -50});
        terrain = n.AddComponent<host::Terrain>();
        terrain->Size = {20, 4, 20};  // 10 m cells on a 3x3 grid
        terrain->SetHeights(3, std::vector<float>(9, 0.0f));
    }
};

TEST_F(TerrainFixture, HeightsFollowTheTrianglesOfEachCell) {
    // One raised corner, (x=1, z=0): the cell is split on the (1,0)-(0,1) diagonal.
    terrain->Heights[1] = 1;
    const float h = terrain->Size.y;
    struct Case {
        float fx, fz, expected;
    };
    // The points at 0.25 and 0.75 tell triangles from bilinear blending: both triangles give h *
    // 0.25, blending would give h * 0.1875.
    for (const Case c :
         {Case{0, 0, 0}, Case{1, 0, h}, Case{0.5f, 0.5f, h * 0.5f}, Case{0.25f, 0.25f, h * 0.25f},
          Case{0.75f, 0.75f, h * 0.25f}, Case{0.5f, 0, h * 0.5f}, Case{0, 1, 0}}) {
        const Vector3 world{100 + c.fx * 10, 123, -50 + c.fz * 10};  // y does not matter
        EXPECT_NEAR(terrain->SampleHeight(world), c.expected, 1e-5f) << c.fx << ", " << c.fz;
    }
    // Off the terrain: the nearest edge.
    EXPECT_NEAR(terrain->SampleHeight({110, 0, -80}), h, 1e-5f);
    // Takes fractions of the whole terrain: half of 20 m is the raised sample at 10 m.
    EXPECT_NEAR(terrain->GetInterpolatedHeight(0.5f, 0), h, 1e-5f);
}

TEST_F(TerrainFixture, NormalsTiltAgainstTheSlope) {
    // Rising 2 m per 10 m along +x everywhere.
    terrain->SetHeights(3, {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1});
    for (float x : {0.0f, 0.3f, 1.0f}) {
        // A step of 0.5 times a height of 4 is 2 m over 10 m, a slope of 0.2, so the normal leans
        // by -0.2 in x before normalizing.
        const Vector3 n = terrain->GetInterpolatedNormal(x, 0.5f);
        EXPECT_TRUE(Near(n, Vector3{-0.2f, 1, 0}.Normalized(), 1e-5f)) << x;
    }
    EXPECT_TRUE(Near(terrain->GetInterpolatedNormal(0.5f, 0.5f).Normalized(),
                     terrain->GetInterpolatedNormal(0.5f, 0.5f)));
}

TEST_F(TerrainFixture, DominantLayerPerSplatCell) {
    terrain->Layers.resize(3);
    // Two cells per side over 20 m make each cell 10 m wide, with one weight per layer.
    terrain->SetAlphamap(2, {
                                1.0f, 0.0f, 0.0f,  // cell (0, 0)
                                0.2f, 0.7f, 0.1f,  // cell (1, 0)
                                0.0f, 0.5f, 0.5f,  // cell (0, 1): a tie goes to the lower layer
                                0.0f, 0.0f, 0.0f,  // cell (1, 1): no weights
                            });
    EXPECT_EQ(terrain->DominantLayer({102, 0, -48}), 0);
    EXPECT_EQ(terrain->DominantLayer({115, 0, -45}), 1);
    // Local (1, 15) falls in cell (0, 1), where layers 1 and 2 tie.
    EXPECT_EQ(terrain->DominantLayer({101, 0, -35}), 1);
    EXPECT_EQ(terrain->DominantLayer({119, 0, -31}), 0);
    EXPECT_EQ(terrain->DominantLayer({500, 0, -500}), 1);  // clamped into cell (1, 0)
    int x = -1, z = -1;
    terrain->AlphamapCell({111, 0, -39}, x, z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 1);
    terrain->Layers.clear();
    // With no layers there is no valid index to return.
    EXPECT_EQ(terrain->DominantLayer({102, 0, -48}), -1);
}

TEST_F(TerrainFixture, ChangesBumpTheRevisionAndBadDataIsReported) {
    const auto r = terrain->Revision();
    terrain->SetHeights(3, {1, 2});  // padded with zeros
    EXPECT_GT(terrain->Revision(), r);
    EXPECT_EQ(terrain->Heights.size(), 9u);
    EXPECT_NEAR(terrain->HeightAt(1, 0), 8, 1e-6f);
    // The tallest sample is 2 * 4 = 8 m, so the top lies at 5 + 8 = 13.
    EXPECT_EQ(terrain->WorldBounds(), host::Bounds::FromMinMax({100, 5, -50}, {120, 13, -30}));

    t.host.CreateNode("empty").AddComponent<host::Terrain>();  // no heights yet: fine
    EXPECT_TRUE(t.Errors().empty());
    host::Node& m = t.host.CreateNode("worse");
    {
        // Holds back Awake until the block ends, so the heights are in place when the terrain
        // checks them. The error is therefore read after the block.
        host::Host::AwakeBatch batch(t.host);
        auto* worse = m.AddComponent<host::Terrain>();
        worse->Heights = {0, 1, 2};
    }
    ASSERT_EQ(t.Errors().size(), 1u);
    EXPECT_EQ(t.Errors()[0], "[worse] Terrain: 3 heights for a 33x33 grid");
}

}  // namespace
