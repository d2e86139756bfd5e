/*
 * Moves a node through simulated frames and checks which trail points are laid, when they expire
 * and how width and colour vary with age. The fixture owns the host and keeps plain pointers to
 * one node and its trail. Each step sets the position before running the frame, because points are
 * laid while the frame runs. The expected counts rest on the fixture's lifetime of 1 s and spacing
 * of 0.5.
 */
#include "host/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include "host/MathExpect.h"
#include "support/TestHost.h"

namespace {

using host::Vector3;

struct TrailFixture : testing::Test {
    test::TestHost t;
    host::Node* node = nullptr;
    host::TrailRenderer* trail = nullptr;
    void SetUp() override {
        node = &t.host.CreateNode("trail");
        trail = node->AddComponent<host::TrailRenderer>();
        trail->Time = 1;
        trail->MinVertexDistance = 0.5f;
    }
    // One 0.1 s frame with the node at x.
    void FrameAt(float x) {
        node->SetPosition({x, 0, 0});
        t.host.Frame(0.1f);
    }
};

TEST_F(TrailFixture, LaysPointsEveryMinDistanceAndForgetsThemAfterTime) {
    for (float x : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f})
        FrameAt(x);
    // Laid at 0, 0.6 and 1.2: nearer moves do not add points.
    ASSERT_EQ(trail->PositionCount(), 3);
    EXPECT_TRUE(Near(trail->GetPosition(1), {0.6f, 0, 0}));
    std::vector<host::TrailPoint> ribbon;
    node->SetPosition({1.4f, 0, 0});
    trail->RibbonPoints(ribbon);
    // Three laid points plus the head: 1.4 is only 0.2 past the last laid point, under the
    // spacing.
    ASSERT_EQ(ribbon.size(), 4u);  // the head follows the node
    EXPECT_TRUE(Near(ribbon.back().position, {1.4f, 0, 0}));
    // A still node: no new points, and each one goes Time seconds after it was laid.
    for (int i = 0; i < 5; ++i)
        FrameAt(1.2f);
    // Twelve frames put the clock at 1.2 s: the point laid at 0.1 s has expired, the one from 0.4
    // s is 0.8 s old.
    ASSERT_EQ(trail->PositionCount(), 2);
    EXPECT_TRUE(Near(trail->GetPosition(0), {0.6f, 0, 0}));
    for (int i = 0; i < 6; ++i)
        FrameAt(1.2f);
    EXPECT_EQ(trail->PositionCount(), 1);  // the one just laid after the old ones went
}

TEST_F(TrailFixture, PausedEmissionFadesAndResumesWithoutJoining) {
    FrameAt(0);
    FrameAt(1);
    trail->Emitting = false;
    FrameAt(2);
    FrameAt(3);
    EXPECT_EQ(trail->PositionCount(), 2);
    trail->Emitting = true;
    FrameAt(4);
    FrameAt(5);
    // Only 0.6 s have passed, so nothing has expired and index 2 is the first point after the
    // pause.
    ASSERT_EQ(trail->PositionCount(), 4);
    EXPECT_FALSE(trail->Points()[1].breakBefore);
    EXPECT_TRUE(trail->Points()[2].breakBefore);
    EXPECT_FALSE(trail->Points()[3].breakBefore);
    trail->Clear();
    EXPECT_EQ(trail->PositionCount(), 0);
    FrameAt(9);
    ASSERT_EQ(trail->PositionCount(), 1);
    EXPECT_FALSE(trail->Points()[0].breakBefore);
}

TEST_F(TrailFixture, WidthAndColourRunOverAge) {
    trail->StartWidth = 2;
    trail->EndWidth = 0;
    trail->StartColor = {1, 0, 0, 1};
    trail->EndColor = {0, 0, 1, 0};
    EXPECT_FLOAT_EQ(trail->WidthAt(0.25f), 1.5f);
    EXPECT_EQ(trail->ColorAt(0.5f), host::Color(0.5f, 0, 0.5f, 0.5f));
    trail->WidthCurve = host::Curve::Linear(0, 1, 1, 3);
    trail->WidthMultiplier = 2;
    // The curve replaces StartWidth and EndWidth: 2 at half age, times the multiplier 2.
    EXPECT_FLOAT_EQ(trail->WidthAt(0.5f), 4);
    trail->ColorGradient = host::Gradient::Between({0, 1, 0, 1}, {0, 1, 0, 1});
    EXPECT_EQ(trail->ColorAt(0.9f), host::Color(0, 1, 0, 1));
    FrameAt(0);  // laid at t = 0.1
    t.host.Frame(0.25f);
    EXPECT_NEAR(trail->AgeOf(trail->Points()[0].time), 0.25f, 1e-6f);
}

}  // namespace
