/*
 * Checks how a camera converts between world space, screen pixels and rays, and how a host chooses
 * and orders its cameras. The fixture tests share one camera on a node that is both moved and
 * turned, so a swapped axis or a forgotten offset shows in the numbers. The last test builds its
 * own host because it needs two cameras.
 */
#include "host/render/Camera.h"

#include <gtest/gtest.h>

#include "host/MathExpect.h"
#include "host/core/Screen.h"
#include "support/TestHost.h"

namespace {

using host::Vector3;

struct CameraFixture : testing::Test {
    test::TestHost t;
    host::Camera* cam = nullptr;
    void SetUp() override {
        t.host.Statics<host::Screen>().SetSize(400, 200);
        host::Node& n = t.host.CreateNode("cam");
        n.SetPosition({1, 2, 3});
        n.SetEulerAngles({20, 35, 0});
        cam = n.AddComponent<host::Camera>();
    }
};

TEST_F(CameraFixture, ScreenPointsRoundTripThroughTheWorld) {
    for (bool ortho : {false, true}) {
        cam->Orthographic = ortho;
        for (const Vector3 s :
             {Vector3{200, 100, 5}, Vector3{0, 0, 1}, Vector3{399, 150, 40}, Vector3{37, 190, 0.5f}}) {
            const Vector3 w = cam->ScreenToWorldPoint(s);
            EXPECT_TRUE(Near(cam->WorldToScreenPoint(w), s, 2e-3f)) << ortho;
            // The ray through a screen point passes through the world point behind it.
            const host::Ray ray = cam->ScreenPointToRay(host::Vector2{s.x, s.y});
            const Vector3 toW = w - ray.origin;
            // Holds only if the direction has length 1 and the point lies ahead of the origin: the
            // direction scaled by the distance must land on the point.
            EXPECT_TRUE(Near(ray.direction * toW.Magnitude(), toW, 2e-3f)) << ortho;
        }
    }
}

TEST_F(CameraFixture, ScreenCoordinatesStartBottomLeftAndZIsDepth) {
    const host::Node& n = cam->GetNode();
    const Vector3 ahead = n.Position() + n.Forward() * 10;
    EXPECT_TRUE(Near(cam->WorldToScreenPoint(ahead), {200, 100, 10}, 1e-3f));
    // Up and right in the camera's frame go up and right on screen.
    const Vector3 upRight = cam->WorldToScreenPoint(ahead + n.Up() + n.Right());
    EXPECT_GT(upRight.x, 200);
    EXPECT_GT(upRight.y, 100);
    EXPECT_LT(cam->WorldToScreenPoint(n.Position() - n.Forward() * 4).z, 0);  // behind: negative depth
    // The vertical field of view spans the screen height.
    const float h = std::tan(30 * host::Mathf::Deg2Rad) * 10;
    EXPECT_NEAR(cam->WorldToScreenPoint(ahead + n.Up() * h).y, 200, 1e-2f);
}

TEST_F(CameraFixture, ViewportRectLimitsThePixelsAndTheAspect) {
    cam->Rect = {0.5f, 0, 0.5f, 1};  // right half of a 400x200 screen
    EXPECT_EQ(cam->PixelRect(), host::Rect(200, 0, 200, 200));
    EXPECT_FLOAT_EQ(cam->Aspect(), 1);
    const host::Node& n = cam->GetNode();
    // Results stay in pixels of the whole screen, not of the rect: the centre is 200 + 200 / 2 =
    // 300.
    EXPECT_TRUE(Near(cam->WorldToScreenPoint(n.Position() + n.Forward() * 3), {300, 100, 3}, 1e-3f));
    cam->SetAspect(2);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->Aspect(), 1);
}

TEST(Camera, MainIsTheEnabledTaggedOneAndAllAreInDepthOrder) {
    test::TestHost t;
    host::Node& a = t.host.CreateNode("a");
    auto* ca = a.AddComponent<host::Camera>();
    ca->Depth = 5;
    host::Node& b = t.host.CreateNode("b");
    b.SetTag("MainCamera");
    auto* cb = b.AddComponent<host::Camera>();
    cb->Depth = -1;
    // The other camera is enabled but untagged, so it does not stand in as main, even once this
    // one is disabled.
    EXPECT_EQ(host::Camera::Main(t.host), cb);
    EXPECT_EQ(host::Camera::AllCameras(t.host), (std::vector<host::Camera*>{cb, ca}));
    cb->SetEnabled(false);
    EXPECT_EQ(host::Camera::Main(t.host), nullptr);
    EXPECT_EQ(host::Camera::AllCameras(t.host), (std::vector<host::Camera*>{ca}));
}

}  // namespace
