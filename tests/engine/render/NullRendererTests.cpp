/*
 * Runs whole host frames through the renderer installed as RendererKind::Null and checks what it
 * leaves behind on the CPU: visibility flags, render items with their world matrices, the picked
 * lights and sun, the upload count and the overlay batch. A test builds its own TestHost, installs
 * the renderer, fills the scene through the rendertest helpers and calls Frame before reading
 * anything. Results describe the last frame run, so a change to the scene needs another Frame
 * before it can be checked.
 */
#include "engine/render/NullRenderer.h"

#include <gtest/gtest.h>

#include "engine/render/RenderTestScene.h"
#include "host/core/Screen.h"
#include "host/physics/PoseSource.h"
#include "host/render/QualitySettings.h"
#include "host/render/RenderSettings.h"

namespace {

using host::Vector3;
using rendertest::AddCamera;
using rendertest::AddMesh;
using rendertest::Cube;
using rendertest::ExpectVisibility;
using rendertest::Plain;

// Draws its node somewhere else, as an interpolating rigid body would.
class FakeBody final : public host::Component, public host::PoseSource {
public:
    using host::Component::Component;
    // Tests set this before the first frame that runs with the component attached, and may change
    // it between frames without touching the node.
    Vector3 drawnAt;
    // The float argument is ignored and the rotation is fixed at identity, so a child's local
    // offset adds straight onto drawnAt.
    bool InterpolatedPose(float, Vector3& position, host::Quaternion& rotation) const override {
        position = drawnAt;
        rotation = host::Quaternion::Identity();
        return true;
    }
};

TEST(NullRenderer, VisibilityComesFromTheCamerasFrusta) {
    test::TestHost t;
    engine::RenderOptions o;
    o.kind = engine::RendererKind::Null;
    // Width to height is 4 to 3. The side edge of a view generally depends on that ratio, and
    // ExpectVisibility places a box at x 7.5 to 8.5 to straddle it, so another ratio could turn
    // that row into a plain inside or outside case.
    o.width = 320;
    o.height = 240;
    engine::Renderer* r = engine::InstallRenderer(t.host, o);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Name(), "null");
    EXPECT_EQ(t.host.Statics<host::Screen>().Width(), 320);
    ExpectVisibility(t, *r);
}

TEST(NullRenderer, NothingIsVisibleWithoutAnEnabledCameraOrWhenDisabled) {
    test::TestHost t;
    engine::InstallRenderer(t.host, {engine::RendererKind::Null});
    host::MeshRenderer& r = AddMesh(t, "box", Cube(1), Plain(host::Color::White()), {0, 0, 5});
    host::Camera& a = AddCamera(t, {0, 0, 0}, {0, 0, 1});
    host::Camera& b = AddCamera(t, {0, 0, 10}, {0, 0, 20});  // looks away
    t.Frame();
    EXPECT_TRUE(r.IsVisible());
    a.SetEnabled(false);
    t.Frame();
    EXPECT_FALSE(r.IsVisible());  // b alone does not see it
    a.SetEnabled(true);
    // Camera a is on again by now, so a false result can only come from the renderer's own switch.
    r.SetEnabled(false);
    t.Frame();
    EXPECT_FALSE(r.IsVisible());
    b.GetNode().LookAt({0, 0, 0});
    r.SetEnabled(true);
    // This time the node goes inactive instead of the component. Camera b at z = 10 now faces the
    // origin with the box at z = 5 in front of it, so b alone must make the box visible.
    a.GetNode().SetActive(false);
    t.Frame();
    EXPECT_TRUE(r.IsVisible());
}

TEST(NullRenderer, DrawsNodesAtTheirInterpolatedPoseWithTheirChildren) {
    test::TestHost t;
    engine::InstallRenderer(t.host, {engine::RendererKind::Null});
    AddCamera(t, {0, 0, 0}, {0, 0, 1});
    // The node itself sits behind the camera. Only the pose reported by FakeBody, at z = 20, can
    // bring it into view.
    host::MeshRenderer& body = AddMesh(t, "body", Cube(1), Plain(host::Color::White()), {0, 0, -20});
    auto* fake = body.GetNode().AddComponent<FakeBody>();
    fake->drawnAt = {0, 0, 20};
    host::Node& wheel = t.host.CreateNode("wheel", &body.GetNode());
    // The wheel has no pose source of its own and must inherit the body's drawn pose: 0, 0, 20
    // plus the offset 2, 0, 0 gives 2, 0, 20, where the plain node positions would give z = -20.
    wheel.SetLocalPosition({2, 0, 0});
    auto* wheelRenderer = wheel.AddComponent<host::MeshRenderer>();
    wheelRenderer->SetSharedMesh(Cube(0.5f));
    t.Frame();
    EXPECT_TRUE(body.IsVisible());
    EXPECT_TRUE(wheelRenderer->IsVisible());
    // Stays null when the frame has no item for the wheel, so the assertion below stops the test
    // before the item is read.
    const engine::RenderItem* item = nullptr;
    for (const auto& i : t.host.Service<engine::Renderer>()->LastFrame().items)
        if (i.renderer == wheelRenderer) item = &i;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->world.GetPosition(), Vector3(2, 0, 20));
}

// Poses are kept from frame to frame: each must still follow moves, pose sources that come and
// go, and a new node in a freed node's place.
TEST(NullRenderer, KeptPosesFollowMovesSourcesThatComeAndGoAndReusedNodes) {
    test::TestHost t;
    engine::Renderer& r = *engine::InstallRenderer(t.host, {engine::RendererKind::Null});
    AddCamera(t, {0, 0, 0}, {0, 0, 1});
    auto drawnAt = [&](const host::MeshRenderer& renderer) {
        for (const auto& i : r.LastFrame().items)
            if (i.renderer == &renderer) return i.world.GetPosition();
        // Stands for "not drawn". No expectation in this test uses this position, so a missing
        // item fails the comparison.
        return Vector3(-1, -1, -1);
    };
    host::MeshRenderer& body = AddMesh(t, "body", Cube(1), Plain(host::Color::White()), {0, 0, 10});
    host::Node& child = t.host.CreateNode("child", &body.GetNode());
    child.SetLocalPosition({1, 0, 0});
    auto* childRenderer = child.AddComponent<host::MeshRenderer>();
    childRenderer->SetSharedMesh(Cube(0.5f));
    t.Frame();
    EXPECT_EQ(drawnAt(*childRenderer), Vector3(1, 0, 10));

    // Only the parent moves. The child's local position is untouched, yet its kept pose has to be
    // renewed too, from z = 10 to z = 12.
    body.GetNode().SetPosition({0, 0, 12});
    t.Frame();
    EXPECT_EQ(drawnAt(body), Vector3(0, 0, 12));
    EXPECT_EQ(drawnAt(*childRenderer), Vector3(1, 0, 12));

    auto* fake = body.GetNode().AddComponent<FakeBody>();
    fake->drawnAt = {0, 0, 15};
    t.Frame();
    EXPECT_EQ(drawnAt(*childRenderer), Vector3(1, 0, 15)) << "a pose source added later is seen";
    // No node moves here, so a kept pose would look current. Only asking the source again gives 16
    // instead of 15.
    fake->drawnAt = {0, 0, 16};
    t.Frame();
    EXPECT_EQ(drawnAt(body), Vector3(0, 0, 16)) << "asked again every frame";

    t.host.Destroy(*fake);
    t.Frame();  // gone at the end of this frame
    t.Frame();
    // The fake changed only where things were drawn. The node stayed at z = 12, so the child
    // returns to 1, 0, 12 without a SetPosition call.
    EXPECT_EQ(drawnAt(*childRenderer), Vector3(1, 0, 12)) << "and one removed is forgotten";

    t.host.Destroy(body.GetNode());
    // Lets the destruction take effect before the next node is made, so that node can take the
    // freed place. A pose left over from the old one would show up instead of z = 8.
    t.Frame();
    host::MeshRenderer& next = AddMesh(t, "next", Cube(1), Plain(host::Color::White()), {0, 0, 8});
    t.Frame();
    EXPECT_EQ(drawnAt(next), Vector3(0, 0, 8));
}

TEST(NullRenderer, CountsMeshUploadsByRevisionAndRunsTheOverlay) {
    test::TestHost t;
    engine::Renderer* r = engine::InstallRenderer(t.host, {engine::RendererKind::Null, 200, 100});
    AddCamera(t, {0, 0, 0}, {0, 0, 1});
    auto mesh = Cube(1);
    AddMesh(t, "a", mesh, Plain(host::Color::White()), {0, 0, 5});
    AddMesh(t, "b", mesh, Plain(host::Color::White()), {1, 0, 5});
    int calls = 0;
    auto atlas = std::make_shared<host::Texture>(4, 4);
    // The callback captures calls and atlas by reference, so both must outlive the last frame run
    // with it. It runs once a frame, which makes three calls by the end.
    r->SetOverlay([&](engine::Batch2D& batch) {
        ++calls;
        EXPECT_EQ(batch.Width(), 200);
        batch.Quad({0, 0, 10, 10}, host::Color::Red());
        batch.SetTexture(atlas);
        batch.Quad({10, 0, 10, 10}, host::Color::White());
        batch.Quad({20, 0, 10, 10}, host::Color::White());
    });
    t.Frame();
    t.Frame();
    EXPECT_EQ(r->Stats().meshUploads, 1u);  // shared, unchanged
    // Both nodes share this one mesh, so an edit followed by MarkChanged costs one upload, not
    // two. The count adds up over frames and goes from 1 to 2.
    mesh->vertices[0].x += 0.1f;
    mesh->MarkChanged();
    t.Frame();
    EXPECT_EQ(r->Stats().meshUploads, 2u);
    EXPECT_EQ(calls, 3);
    const engine::Batch2D& batch = r->LastOverlay();
    // Three quads and not nine after three runs of the callback: the batch holds one frame's quads
    // only.
    EXPECT_EQ(batch.QuadCount(), 3u);
    ASSERT_EQ(batch.Commands().size(), 2u);  // the two atlas quads go together
    EXPECT_EQ(batch.Commands()[1].texture, atlas);
    EXPECT_EQ(batch.Commands()[1].quadCount, 2u);
    EXPECT_EQ(batch.Vertices()[2].x, 10);  // corners counter-clockwise from the bottom-left
    EXPECT_EQ(batch.Vertices()[2].y, 10);
}

}  // namespace

namespace {

TEST(NullRenderer, PicksTheNearestLightsInViewAndTheSun) {
    test::TestHost t;
    engine::Renderer* r = engine::InstallRenderer(t.host, {engine::RendererKind::Null});
    AddCamera(t, {0, 0, 0}, {0, 0, 1});
    std::vector<host::Light*> ahead;
    // The lamps stand at z = 40 down to z = 21. The limit of 16 keeps z = 21 to 36, nearest first,
    // so lights[0] is ahead[19] and lights[15] is ahead[4]. Adding them far to near means creation
    // order cannot pass for sorting.
    for (int i = 0; i < 20; ++i) {
        host::Node& n = t.host.CreateNode("lamp");
        n.SetPosition({0, 0, 40.0f - static_cast<float>(i)});  // added far to near
        auto* l = n.AddComponent<host::Light>();
        l->Range = 2;
        ahead.push_back(l);
    }
    host::Node& behind = t.host.CreateNode("behind");
    // Its reach is z = -15 to -5, all behind the camera. At distance 10 it is nearer than any lamp
    // ahead, so picking by distance alone would wrongly include it.
    behind.SetPosition({0, 0, -10});
    behind.AddComponent<host::Light>()->Range = 5;  // reaches nothing the camera sees
    auto directional = [&](float intensity) {
        auto* l = t.host.CreateNode("sun").AddComponent<host::Light>();
        l->Type = host::LightType::Directional;
        l->Intensity = intensity;
        return l;
    };
    directional(0.5f);
    // Neither the first nor the last directional light added, so it can only win by its intensity.
    host::Light* bright = directional(1.2f);
    host::Light* named = directional(0.1f);
    t.Frame();
    const engine::ViewInfo& v = r->LastFrame().views.at(0);
    ASSERT_EQ(v.lights.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(v.lights[i].light, ahead[19 - i]) << i;
    EXPECT_EQ(r->LastFrame().sun.light, bright);

    // An explicit Sun wins over intensity: named has 0.1 against 1.2. Quality level 0 also lowers
    // the light limit from 16 to 8.
    t.host.CreateNode("settings").AddComponent<host::RenderSettings>()->Sun = named;
    t.host.Statics<host::QualitySettings>().SetQualityLevel(0);
    t.Frame();
    EXPECT_EQ(r->LastFrame().views.at(0).lights.size(), 8u);
    EXPECT_EQ(r->LastFrame().sun.light, named);
}

}  // namespace
