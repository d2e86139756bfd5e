#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/GroundTextures.h"
#include "content/RegisterContentComponents.h"
#include "content/ScenePiece.h"
#include "content/Scenery.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/mesh/RegisterHostComponents.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/reflect/Clone.h"
#include "host/render/MeshRenderer.h"
#include "host/render/RegisterRenderComponents.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "support/TestHost.h"

namespace {

using content::PieceKind;

constexpr PieceKind AllKinds[] = {PieceKind::ConcreteBarrier, PieceKind::TyreWall,   PieceKind::Cone,
                                  PieceKind::DistanceBoard,   PieceKind::LampPost,   PieceKind::Tree,
                                  PieceKind::Building,        PieceKind::StartGantry};

// Every kind stands on the ground within its size, has something to hit, and builds the same
// meshes from the same parameters.
TEST(Scenery, EveryKindStandsOnTheGroundWithinItsSizeAndIsSolid) {
    for (PieceKind kind : AllKinds) {
        const std::string name = std::to_string(static_cast<int>(kind));
        const auto model = content::BuildPiece({.Kind = kind});
        const content::PieceParams& p = model->params;
        ASSERT_FALSE(model->parts.empty()) << name;
        EXPECT_TRUE(!model->boxes.empty() || model->hull) << name << ": nothing to hit";
        host::Bounds all = model->parts.front().mesh->bounds;
        for (const auto& part : model->parts) {
            ASSERT_TRUE(part.mesh && part.material) << name << " " << part.name;
            EXPECT_FALSE(part.mesh->triangles.empty()) << name << " " << part.name;
            EXPECT_EQ(part.mesh->normals.size(), part.mesh->vertices.size()) << name << " " << part.name;
            all.Encapsulate(part.mesh->bounds.Min());
            all.Encapsulate(part.mesh->bounds.Max());
        }
        EXPECT_NEAR(all.Min().y, 0, 0.02f) << name << ": stands on the ground, not " << all.Min().y;
        EXPECT_LT(all.Max().y, p.Height + 0.6f) << name;
        EXPECT_LT(all.Size().z, p.Length + 1.7f) << name;
        for (const auto& box : model->boxes) {
            EXPECT_GT(box.size.x * box.size.y * box.size.z, 0) << name;
            EXPECT_GE(box.center.y - box.size.y / 2, -1e-4f) << name << ": a box below the ground";
        }
        const auto again = content::BuildPiece({.Kind = kind});
        for (std::size_t i = 0; i < model->parts.size(); ++i)
            EXPECT_EQ(model->parts[i].mesh->vertices, again->parts[i].mesh->vertices) << name;
    }
}

// Barriers a car meets at speed: as tall as asked, as long as the run, at least as thick as their
// foot, so the car's swept collision has something to stop at.
TEST(Scenery, BarrierRunsAreSolidOverTheirWholeLength) {
    for (PieceKind kind : {PieceKind::ConcreteBarrier, PieceKind::TyreWall}) {
        const auto model = content::BuildPiece({.Kind = kind, .Length = 8});
        ASSERT_EQ(model->boxes.size(), 1u);
        const auto& box = model->boxes.front();
        EXPECT_GE(box.size.z, 7.4f);
        EXPECT_GE(box.size.x, 0.6f);
        EXPECT_GE(box.size.y, 0.8f);
    }
    EXPECT_EQ(content::BuildPiece({.Kind = PieceKind::DistanceBoard, .Number = 3})->params.Number, 3);
}

TEST(Scenery, APieceWakesIntoSharedMeshesAndItsCopyKeepsOneSetOfColliders) {
    test::TestHost t;
    host::RegisterHostComponents(t.Registry());
    host::RegisterRenderComponents(t.Registry());
    host::RegisterPhysicsComponents(t.Registry());
    content::RegisterContentComponents(t.Registry());
    // Set up in a batch, as a scene loads, so each wakes with its kind set.
    auto place = [&](const char* name, PieceKind kind) -> host::Node& {
        host::Host::AwakeBatch batch(t.host);
        host::Node& n = t.host.CreateNode(name);
        n.AddComponent<content::ScenePiece>()->Params.Kind = kind;
        return n;
    };
    host::Node& a = place("A", PieceKind::StartGantry);
    host::Node& b = place("B", PieceKind::StartGantry);
    const auto ra = a.GetComponentsInChildren<host::MeshRenderer>();
    const auto rb = b.GetComponentsInChildren<host::MeshRenderer>();
    ASSERT_EQ(ra.size(), 4u);
    ASSERT_EQ(rb.size(), ra.size());
    EXPECT_EQ(ra[0]->SharedMaterial(), rb[0]->SharedMaterial()) << "one build for both";
    EXPECT_EQ(a.GetComponentsInChildren<host::BoxCollider>().size(), 3u);

    host::Node* copy = host::Clone(a);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponentsInChildren<host::BoxCollider>().size(), 3u) << "no second set";
    const auto rc = copy->GetComponentsInChildren<host::MeshRenderer>();
    ASSERT_EQ(rc.size(), 4u);
    EXPECT_EQ(rc[0]->SharedMaterial(), ra[0]->SharedMaterial());

    host::Node& cone = place("Cone", PieceKind::Cone);
    const auto* hull = cone.GetComponentInChildren<host::MeshCollider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->Convex) << "a cone is a body of its own";
}

// Each ground image repeats without a seam (its edges match as well as neighbouring pixels do),
// and is the same every time it is made.
TEST(GroundTextures, EachTilesSeamlesslyAndIsTheSameEveryTime) {
    for (std::string_view name : content::GroundTextureNames) {
        const auto t = content::MakeGroundTexture(name);
        ASSERT_TRUE(t) << name;
        const int w = t->Width(), h = t->Height();
        ASSERT_GT(w, 16);
        auto diff = [&](int x0, int y0, int x1, int y1) {
            const host::Color a = t->GetPixel(x0, y0), b = t->GetPixel(x1, y1);
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        };
        float inside = 0, seam = 0;
        for (int i = 0; i < h; ++i) {
            inside += diff(w / 2, i, w / 2 + 1, i) + diff(i % w, h / 2, i % w, h / 2 + 1);
            seam += diff(w - 1, i, 0, i) + diff(i % w, h - 1, i % w, 0);
        }
        // The kerb's blocks and the chequer's squares end on the edge by design.
        if (name != "kerb" && name != "chequer") {
            EXPECT_LT(seam, inside * 1.5f + 0.5f) << name << ": a seam at the edges";
        }
        EXPECT_EQ(t->Pixels(), content::MakeGroundTexture(name)->Pixels()) << name;
    }
    EXPECT_EQ(content::MakeGroundTexture("marble"), nullptr);
}

// Line paint keeps its wear in colour: no holes for mip-maps to blur into stipple, and averaged
// as a distant or grazing view averages it (4 x 4 pixels), a line still reads as paint.
TEST(GroundTextures, MarkingsStaySolidPaintWhenAveraged) {
    auto brightness = [](const host::Texture& t, int x0, int y0, int w, int h) {
        float sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const host::Color c = t.GetPixel(x, y);
                sum += (c.r + c.g + c.b) / 3;
            }
        return sum / static_cast<float>(w * h);
    };
    const auto paint = content::MakeGroundTexture("paint");
    const auto lanes = content::MakeGroundTexture("asphalt_lanes");
    ASSERT_TRUE(paint && lanes);
    int holes = 0;
    for (int y = 0; y < paint->Height(); ++y)
        for (int x = 0; x < paint->Width(); ++x)
            holes += paint->GetPixel(x, y).a < 1 ? 1 : 0;
    EXPECT_EQ(holes, 0);
    float darkest = 1;
    for (int y = 0; y < paint->Height(); y += 4)
        for (int x = 0; x < paint->Width(); x += 4)
            darkest = std::min(darkest, brightness(*paint, x, y, 4, 4));
    EXPECT_GT(darkest, 0.5f) << "paint";
    // The left edge line: 0.3 to 0.45 m across the 12 m road, 4 of its columns well inside it.
    const int x0 = static_cast<int>(0.33f / 12 * static_cast<float>(lanes->Width()));
    darkest = 1;
    for (int y = 0; y < lanes->Height(); y += 4)
        darkest = std::min(darkest, brightness(*lanes, x0, y, 4, 4));
    EXPECT_GT(darkest, 0.5f) << "edge line";
}

}  // namespace
