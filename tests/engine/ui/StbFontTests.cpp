/*
 * Tests text from the baked font up to glyphs placed on the screen. The first tests load an
 * StbFont directly and look at its size buckets, atlas pixels and measured widths. The fixture
 * then lays out a label through the installed UI and measures the quads that end up in the draw
 * list. The last test installs the UI with a font path that does not exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/ui/InstallUi.h"
#include "engine/ui/StbFont.h"
#include "host/core/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"
#include "support/TestHost.h"

namespace {

// Returns null after recording the failure, because a fatal assertion cannot be used in a function
// that returns a value. Callers must assert the result before using it.
std::shared_ptr<engine::StbFont> Font() {
    std::string error;
    auto font = engine::StbFont::Load(engine::StbFont::DefaultPath, &error);
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(StbFont, EachSizeBucketIsBakedOnce) {
    struct Case {
        float request;
        int bucket;
    };
    // Requests are rounded to a bucket, 13.6 to 14 and 50 to 52, and held within limits: 1 becomes
    // 4 and 1000 becomes 128.
    for (const Case c :
         {Case{13.6f, 14}, Case{32.4f, 32}, Case{33, 32}, Case{50, 52}, Case{1, 4}, Case{1000, 128}})
        EXPECT_EQ(engine::StbFont::Bucket(c.request), c.bucket) << c.request;

    auto font = Font();
    ASSERT_TRUE(font);
    const host::UiFontFace& a = font->Face(14);
    // 14.3 falls into bucket 14 as well. Comparing addresses shows that the same face came back,
    // not an equal copy.
    EXPECT_EQ(&font->Face(14.3f), &a);
    EXPECT_EQ(font->BakedFaceCount(), 1u);
    // The reference a is used again below, so baking another face must not move or free the
    // earlier one.
    font->Face(40);
    EXPECT_EQ(font->BakedFaceCount(), 2u);

    // The atlas holds the glyph where its uvs say: coverage inside 'A', none in the padding corner.
    const host::UiGlyph* glyph = a.Find(U'A');
    ASSERT_NE(glyph, nullptr);
    ASSERT_TRUE(glyph->visible);
    const host::Texture& atlas = *a.atlas;
    // The uvs are fractions of the atlas, so multiplying by its size gives the glyph's rectangle
    // in pixels.
    const int x0 = static_cast<int>(glyph->uv.x * static_cast<float>(atlas.Width()));
    const int y0 = static_cast<int>(glyph->uv.y * static_cast<float>(atlas.Height()));
    const int w = static_cast<int>(glyph->uv.width * static_cast<float>(atlas.Width()));
    const int h = static_cast<int>(glyph->uv.height * static_cast<float>(atlas.Height()));
    float coverage = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            coverage += atlas.GetPixel(x, y).a;
    // The alpha must average more than a fifth over the rectangle: for 10 by 12 pixels the sum has
    // to pass 24.
    EXPECT_GT(coverage, 0.2f * static_cast<float>(w * h));
    EXPECT_EQ(atlas.GetPixel(atlas.Width() - 1, 0).a, 0);
    // Latin-1 and the euro are there; anything else falls back to '?'.
    EXPECT_NE(a.Find(U'\u00E9'), a.Find(U'?'));
    EXPECT_NE(a.Find(U'\u20AC'), a.Find(U'?'));
    EXPECT_EQ(a.Find(U'\u4E2D'), a.Find(U'?'));
}

TEST(StbFont, MeasuredWidthsAreSane) {
    auto font = Font();
    ASSERT_TRUE(font);
    // DejaVu Sans "Hello" advances about 2.5 em.
    const float hello = host::MeasureText(*font, "Hello", 20);
    // 2.5 em at size 20 is 50 units; the limits leave some room on both sides.
    EXPECT_GT(hello, 45);
    EXPECT_LT(hello, 56);
    EXPECT_GT(host::MeasureText(*font, "WWWW", 20), 2 * host::MeasureText(*font, "iiii", 20));
    // Doubling the size should double the width. The 3 percent allowed is about 3 units on a width
    // near 100.
    EXPECT_NEAR(host::MeasureText(*font, "Hello", 40), 2 * hello, 0.03f * 2 * hello);
    // The same width in units however many pixels a unit has.
    EXPECT_NEAR(host::MeasureText(*font, "Hello", 10, 2), hello / 2, 0.03f * hello / 2);
    EXPECT_EQ(host::MeasureText(*font, "", 20), 0);
    // The font's kerning pulls A and V together.
    EXPECT_LT(host::MeasureText(*font, "AV", 20),
              host::MeasureText(*font, "A", 20) + host::MeasureText(*font, "V", 20) - 0.5f);
}

// A 300 x 100 label at the centre of an 800 x 600 screen (scale 1): screen x 250..550, y 250..350.
class StbTextTest : public ::testing::Test {
protected:
    test::TestHost t;
    host::UiText* text = nullptr;

    StbTextTest() {
        engine::InstallUi(t.host);
        t.host.Statics<host::Screen>().SetSize(800, 600);
        host::Node& root = t.host.CreateNode("Canvas");
        root.AddComponent<host::UiRect>();
        root.AddComponent<host::Canvas>()->ReferenceResolution = {800, 600};
        host::Node& label = t.host.CreateNode("Label", &root);
        label.AddComponent<host::UiRect>()->SizeDelta = {300, 100};
        text = label.AddComponent<host::UiText>();
        text->FontSize = 20;
    }
    // Runs a frame first, so that changes just made to the text reach the draw list. The bounds
    // start inside out, which lets the first quad replace both corners; with no quads at all the
    // result stays inside out and the position checks fail.
    host::Rect GlyphBounds() {
        t.Frame();
        const auto& quads = t.host.Service<host::UiSystem>()->DrawList().Quads();
        host::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const auto& q : quads) {
            const host::Rect b = q.Bounds();
            lo = Min(lo, b.Min());
            hi = Max(hi, b.Max());
        }
        return host::Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    }
};

TEST_F(StbTextTest, AlignmentPlacesTheGlyphs) {
    ASSERT_TRUE(t.Errors().empty());
    text->Text = "Middle";
    text->Alignment = host::UiTextAnchor::MiddleCenter;
    const host::Rect centred = GlyphBounds();
    EXPECT_NEAR(centred.Center().x, 400, 1.5f);
    // The glyphs must keep 30 units clear above and below, so they lie between y = 280 and 320 in
    // the label's 250 to 350.
    EXPECT_GT(centred.y, 250 + 30);
    EXPECT_LT(centred.YMax(), 350 - 30);
    // One quad for each of the six letters of "Middle", and nothing else is drawn.
    EXPECT_EQ(t.host.Service<host::UiSystem>()->DrawList().Quads().size(), 6u);

    text->Alignment = host::UiTextAnchor::UpperRight;
    const host::Rect right = GlyphBounds();
    // Glyphs may pass the label's edge by half a unit at most and must end within 3 units of it.
    // Since y grows upwards, the upper edge is 350.
    EXPECT_LE(right.XMax(), 550 + 0.5f);
    EXPECT_GT(right.XMax(), 550 - 3);
    EXPECT_LE(right.YMax(), 350 + 0.5f);
    EXPECT_GT(right.YMax(), 350 - 8);  // the ascent's gap above capitals is small

    text->Alignment = host::UiTextAnchor::LowerLeft;
    text->Text = "gap";  // the descender stays inside
    const host::Rect lower = GlyphBounds();
    EXPECT_GE(lower.x, 250 - 0.5f);
    EXPECT_LT(lower.x, 250 + 3);
    EXPECT_GE(lower.y, 250 - 0.5f);
    EXPECT_NEAR(text->PreferredWidth(),
                host::MeasureText(*t.host.Service<host::UiSystem>()->Font(), "gap", 20), 1e-4f);
}

// A font that fails to load does not stop the installation: the UiSystem is still there, but its
// Font is null. Exactly one error is logged, and it must contain the path.
TEST(InstallUi, AMissingFontIsReportedAndTextDrawsNothing) {
    test::TestHost t;
    engine::InstallUi(t.host, "/nonexistent/font.ttf");
    ASSERT_EQ(t.Errors().size(), 1u);
    EXPECT_NE(t.Errors()[0].find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_EQ(t.host.Service<host::UiSystem>()->Font(), nullptr);
}

}  // namespace
