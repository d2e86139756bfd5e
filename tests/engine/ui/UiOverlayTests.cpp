/*
 * Checks that a canvas with one image and one text reaches the renderer's overlay batch as quads
 * in draw order, after a single frame on a null renderer.
 */
#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "engine/ui/InstallUi.h"
#include "engine/ui/UiOverlay.h"
#include "host/core/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiText.h"
#include "support/TestHost.h"

namespace {

// The renderer's 2-D pass gets the UI's quads in order, one command per run of one texture.
TEST(UiOverlay, TheRendererDrawsTheUiInOrder) {
    test::TestHost t;
    t.host.Statics<host::Screen>().SetSize(800, 600);
    engine::InstallUi(t.host);
    engine::NullRenderer renderer(t.host, 800, 600);
    // The render hook and the overlay connection are both in place before the only frame runs,
    // because that frame fills the batch read below.
    t.host.SetRenderHook([&renderer] { renderer.Render(); });
    engine::ConnectUiOverlay(renderer, t.host);

    host::Node& root = t.host.CreateNode("Canvas");
    root.AddComponent<host::UiRect>();
    root.AddComponent<host::Canvas>()->ReferenceResolution = {800, 600};
    host::Node& panel = t.host.CreateNode("Panel", &root);
    panel.AddComponent<host::UiRect>()->SizeDelta = {200, 100};
    panel.AddComponent<host::UiImage>()->Color = host::Color::Blue();
    host::Node& label = t.host.CreateNode("Label", &panel);
    label.AddComponent<host::UiRect>();
    label.AddComponent<host::UiText>()->Text = "OK";
    t.Frame();

    const engine::Batch2D& batch = renderer.LastOverlay();
    // One quad comes from the panel and one from each letter of "OK"; both letters share a
    // texture, so three quads need just two commands.
    ASSERT_EQ(batch.QuadCount(), 3u);
    ASSERT_EQ(batch.Commands().size(), 2u);
    EXPECT_EQ(batch.Commands()[0].texture, nullptr);
    EXPECT_EQ(batch.Commands()[0].quadCount, 1u);
    EXPECT_NE(batch.Commands()[1].texture, nullptr);  // the font atlas
    EXPECT_EQ(batch.Commands()[1].quadCount, 2u);
    const engine::Vertex2D& first = batch.Vertices()[0];
    // The 200 x 100 panel sits centred on 800 x 600, so its first corner is 400 - 100 = 300 and
    // 300 - 50 = 250.
    EXPECT_FLOAT_EQ(first.x, 300);
    EXPECT_FLOAT_EQ(first.y, 250);
    EXPECT_FLOAT_EQ(first.b, 1);
}

}  // namespace
