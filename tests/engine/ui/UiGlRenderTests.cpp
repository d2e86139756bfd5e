// The UI as the player sees it: drawn by the GL renderer over the scene, read back as pixels.
#include <gtest/gtest.h>

#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "engine/ui/InstallUi.h"
#include "engine/ui/UiOverlay.h"
#include "host/core/Screen.h"
#include "host/render/Camera.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "support/TestHost.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

struct UiScene {
    test::TestHost t;
    host::Node* canvas = nullptr;

    UiScene() {
        t.host.Statics<host::Screen>().SetSize(kWidth, kHeight);
        engine::InstallUi(t.host);
        auto* camera = t.host.CreateNode("Camera").AddComponent<host::Camera>();
        camera->ClearFlags = host::CameraClearFlags::SolidColor;
        camera->BackgroundColor = host::Color::Black();
        canvas = &t.host.CreateNode("Canvas");
        canvas->AddComponent<host::UiRect>();
        canvas->AddComponent<host::Canvas>()->ReferenceResolution = {kWidth, kHeight};
    }
    // A rectangle centred at (x, y) screen pixels.
    host::Node& Rect(const char* name, float x, float y, float w, float h) {
        host::Node& n = t.host.CreateNode(name, canvas);
        auto* r = n.AddComponent<host::UiRect>();
        r->AnchorMin = r->AnchorMax = {0, 0};
        r->SizeDelta = {w, h};
        r->SetAnchoredPosition({x, y});
        return n;
    }
    engine::Image Draw() {
        engine::RenderOptions o;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        auto gl = engine::GlRenderer::Create(t.host, o, error);
        EXPECT_NE(gl, nullptr) << error;
        engine::Image image;
        if (!gl) return image;
        engine::Renderer& r = t.host.Install<engine::Renderer>(std::move(gl));
        t.host.SetRenderHook([&r] { r.Render(); });
        engine::ConnectUiOverlay(r, t.host);
        t.Frame();
        EXPECT_TRUE(r.ReadPixels(image));
        return image;
    }
};

// Pixels of a screen box whose colour is close to `c`.
int Count(const engine::Image& img, int x0, int y0, int x1, int y1, const host::Color& c, float tol = 0.08f) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const host::Color p = img.Pixel(x, y);
            n += std::abs(p.r - c.r) < tol && std::abs(p.g - c.g) < tol && std::abs(p.b - c.b) < tol;
        }
    return n;
}

TEST(UiGlRender, ImagesFillsAndTextReachTheScreen) {
    UiScene s;
    // A bar half full from the left: x 50..250, y 200..240, red up to x 150.
    auto* bar = s.Rect("Bar", 150, 220, 200, 40).AddComponent<host::UiImage>();
    bar->Color = host::Color::Red();
    bar->FillMethod = host::UiFillMethod::Horizontal;
    bar->FillAmount = 0.5f;
    // A dial a quarter full: 80 x 80 at (320, 220).
    auto* dial = s.Rect("Dial", 320, 220, 80, 80).AddComponent<host::UiImage>();
    dial->Color = host::Color::Green();
    dial->FillMethod = host::UiFillMethod::Radial360;
    dial->FillAmount = 0.25f;
    // A label centred in x 0..400, y 40..120.
    auto* label = s.Rect("Label", 200, 80, 400, 80).AddComponent<host::UiText>();
    label->Text = "188";
    label->FontSize = 48;
    label->Color = host::Color::White();
    label->Alignment = host::UiTextAnchor::MiddleCenter;

    const engine::Image img = s.Draw();
    ASSERT_FALSE(img.Empty());
    const host::Color red = host::Color::Red(), green = host::Color::Green(), black = host::Color::Black();

    EXPECT_EQ(Count(img, 55, 205, 145, 235, red), 90 * 30);     // the filled half, all red
    EXPECT_EQ(Count(img, 155, 205, 245, 235, black), 90 * 30);  // the empty half, untouched
    const int dialPixels = Count(img, 280, 180, 360, 260, green);
    EXPECT_NEAR(dialPixels, 80 * 80 / 4, 80 * 80 / 40);  // a quarter of the square, within 10 %

    // The digits: white ink, centred, inside their box.
    int ink = 0;
    double sumX = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (img.Pixel(x, y).r > 0.6f && img.Pixel(x, y).g > 0.6f && img.Pixel(x, y).b > 0.6f) {
                ++ink;
                sumX += x;
                EXPECT_TRUE(y >= 40 && y < 120) << x << ", " << y;
            }
    ASSERT_GT(ink, 300);
    EXPECT_NEAR(sumX / ink, 200, 12);
}

}  // namespace
