#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Screen.h"
#include "host/input/Input.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiDrawList.h"
#include "host/ui/UiEventSystem.h"
#include "host/ui/UiFont.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSafeArea.h"
#include "host/ui/UiSystem.h"
#include "host/ui/UiText.h"
#include "support/TestHost.h"

using host::Canvas;
using host::Node;
using host::Rect;
using host::UiButton;
using host::UiImage;
using host::UiRect;
using host::Vector2;

namespace {

void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// A host with input and both UI services on an 800 x 600 screen, and helpers to build widgets.
class UiTest : public ::testing::Test {
protected:
    test::TestHost t;
    host::Input& input = t.host.Install(std::make_unique<host::Input>(t.host));
    host::UiSystem& ui = t.host.Install(std::make_unique<host::UiSystem>(t.host));
    host::UiEventSystem& events = t.host.Install(std::make_unique<host::UiEventSystem>(t.host));

    UiTest() { t.host.Statics<host::Screen>().SetSize(800, 600); }

    Canvas& MakeCanvas(int sortOrder = 0) {
        Node& n = t.host.CreateNode("Canvas");
        n.AddComponent<UiRect>();
        auto* c = n.AddComponent<Canvas>();
        c->ReferenceResolution = {800, 600};
        c->SortOrder = sortOrder;
        return *c;
    }
    // A node with a UiRect, anchored at `anchor` (min = max) with the pivot at `pivot`.
    UiRect& Widget(Node& parent, const std::string& name, Vector2 anchor, Vector2 pivot, Vector2 position,
                   Vector2 size) {
        Node& n = t.host.CreateNode(name, &parent);
        auto* r = n.AddComponent<UiRect>();
        r->AnchorMin = r->AnchorMax = anchor;
        r->Pivot = pivot;
        r->SizeDelta = size;
        r->SetAnchoredPosition(position);
        return *r;
    }
    // A 100 x 100 button centred `x` units right of the canvas centre.
    UiButton& Button(Node& parent, const std::string& name, float x) {
        UiRect& r = Widget(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {100, 100});
        r.GetNode().AddComponent<UiImage>();
        auto* b = r.GetNode().AddComponent<UiButton>();
        b->FadeDuration = 0;
        return *b;
    }
    void Frame() { t.Frame(); }
};

// ---- Layout ----

TEST_F(UiTest, AnchorsAndPivotPlaceRectsAtEveryScreenSize) {
    struct Case {
        int width, height;
        float match;
        float scale;
    };
    const Case cases[] = {
        {800, 600, 0, 1},      // the reference itself
        {1600, 1200, 0, 2},    // twice as big either way
        {1600, 600, 0, 2},     // wider: matching width doubles
        {1600, 600, 1, 1},     // ... matching height does not
        {1600, 300, 0.5f, 1},  // log blend: 2x wide, 0.5x tall
    };
    Canvas& canvas = MakeCanvas();
    // Top-right corner, pivot at its own top-right, 10 left and 20 down from the corner.
    UiRect& corner = Widget(canvas.GetNode(), "corner", {1, 1}, {1, 1}, {-10, -20}, {100, 50});
    // Stretched over its parent, 10 units in on every side.
    Node& insetNode = t.host.CreateNode("inset", &corner.GetNode());
    auto* inset = insetNode.AddComponent<UiRect>();
    inset->AnchorMin = {0, 0};
    inset->AnchorMax = {1, 1};
    inset->SizeDelta = {-20, -20};

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " match " << c.match);
        t.host.Statics<host::Screen>().SetSize(c.width, c.height);
        canvas.MatchWidthOrHeight = c.match;
        Frame();
        const float s = c.scale;
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        EXPECT_NEAR(canvas.Scale(), s, 1e-5f);
        ExpectRect(corner.ScreenRect(), Rect(w - 110 * s, h - 70 * s, 100 * s, 50 * s));
        ExpectRect(inset->ScreenRect(), Rect(w - 100 * s, h - 60 * s, 80 * s, 30 * s));
        EXPECT_EQ(corner.AnchoredPosition(), Vector2(-10, -20));
    }
}

// Limits on the unit's size on the glass: a small, dense screen scales the canvas up until a unit
// spans MinUnitSize millimetres, a big one stops at MaxUnitSize, and in between the canvas keeps
// the scale of the screen's size.
TEST_F(UiTest, UnitSizeLimitsHoldTheCanvasToAPhysicalScale) {
    struct Case {
        int width, height;
        float dpi;
        float scale;
    };
    // 720 reference units tall, matching height, a unit 0.1 to 0.15 mm (dpi / 254 to dpi / 169.3
    // pixels).
    const Case cases[] = {
        {2340, 1080, 429.5f, 429.5f / 254},      // a 6-inch 19.5:9 phone: the floor
        {1170, 540, 214.8f, 214.8f / 254},       // its half resolution: the same millimetres
        {1920, 1080, 367.1f, 1.5f},              // a 6-inch 16:9 phone: its height gives 0.104 mm
        {2048, 1536, 256, 0.15f * 256 / 25.4f},  // a 10-inch tablet: the ceiling
        {1280, 720, 1e6f, 0.15f * 96 / 25.4f},   // an unbelievable density leaves the desktop's 96
    };
    Canvas& canvas = MakeCanvas();
    canvas.ReferenceResolution = {1280, 720};
    canvas.MatchWidthOrHeight = 1;
    canvas.MinUnitSize = 0.1f;
    canvas.MaxUnitSize = 0.15f;
    UiRect& button = Widget(canvas.GetNode(), "button", {0, 0}, {0, 0}, {0, 0}, {90, 90});
    host::Screen& screen = t.host.Statics<host::Screen>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi << " dpi");
        screen.SetSize(c.width, c.height);
        screen.SetDpi(host::Screen::DesktopDpi);
        screen.SetDpi(c.dpi);
        Frame();
        EXPECT_NEAR(canvas.Scale(), c.scale, 1e-4f);
        EXPECT_GE(button.ScreenRect().height * screen.PixelMillimetres(), 9 - 1e-3f);
    }
    canvas.MaxUnitSize = 0.05f;  // below the floor: the floor wins
    screen.SetSize(2340, 1080);
    screen.SetDpi(429.5f);
    Frame();
    EXPECT_NEAR(canvas.Scale(), 429.5f / 254, 1e-4f);
    canvas.MinUnitSize = canvas.MaxUnitSize = 0;
    Frame();
    EXPECT_NEAR(canvas.Scale(), 1.5f, 1e-5f) << "no limits";
}

// The safe area's share of the screen becomes the anchors of a UiSafeArea node, so what is anchored
// inside it keeps clear of a notch; the insets hold through a change of size and clamp to it.
TEST_F(UiTest, ASafeAreaNodeSpansTheScreensSafeArea) {
    Canvas& canvas = MakeCanvas();
    Node& safeNode = t.host.CreateNode("safe", &canvas.GetNode());
    auto* safe = safeNode.AddComponent<UiRect>();
    safe->SizeDelta = {5, 5};  // replaced
    safeNode.AddComponent<host::UiSafeArea>();
    UiRect& corner = Widget(safeNode, "corner", {0, 1}, {0, 1}, {10, -10}, {50, 50});
    host::Screen& screen = t.host.Statics<host::Screen>();
    Frame();
    ExpectRect(safe->ScreenRect(), Rect(0, 0, 800, 600));

    screen.SetSafeInsets(40, 0, 24, 30);  // a notch on the left, a bar on the top
    Frame();
    ExpectRect(safe->ScreenRect(), Rect(40, 0, 736, 570));
    ExpectRect(corner.ScreenRect(), Rect(50, 510, 50, 50));
    screen.SetSize(1600, 1200);
    Frame();
    ExpectRect(safe->ScreenRect(), Rect(40, 0, 1536, 1170), 1e-2f);
    screen.SetSafeInsets(5000, -3, std::nanf(""), 0);
    EXPECT_EQ(screen.SafeArea(), Rect(1600, 0, 0, 1200)) << "clamped to the screen";
}

TEST_F(UiTest, MovingTheNodeMovesTheAnchoredPositionAndBack) {
    Canvas& canvas = MakeCanvas();
    UiRect& r = Widget(canvas.GetNode(), "icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {30, 40}, {10, 10});
    Frame();
    EXPECT_EQ(r.GetNode().LocalPosition(), host::Vector3(30, 40, 0));

    r.GetNode().SetLocalPosition({-5, 7, 2});
    EXPECT_EQ(r.AnchoredPosition3D(), host::Vector3(-5, 7, 2));
    Frame();
    ExpectRect(r.ScreenRect(), Rect(400 - 5 - 5, 300 + 7 - 5, 10, 10));

    r.SetAnchoredPosition({100, 0});
    EXPECT_EQ(r.GetNode().LocalPosition(), host::Vector3(100, 0, 2));

    // Anchored to the right edge, the same anchored position follows the edge when the screen grows.
    r.AnchorMin = r.AnchorMax = {1, 0.5f};
    r.SetAnchoredPosition({-50, 0});
    Frame();
    t.host.Statics<host::Screen>().SetSize(1000, 600);
    canvas.ScaleMode = host::UiScaleMode::ConstantPixelSize;
    Frame();
    ExpectRect(r.ScreenRect(), Rect(1000 - 55, 295, 10, 10));
}

TEST_F(UiTest, TurnedNodesTurnTheirRectangleAboutThePivot) {
    Canvas& canvas = MakeCanvas();
    // A needle 100 long and 10 thick pivoting at its left end, turned a quarter to point up.
    UiRect& needle = Widget(canvas.GetNode(), "needle", {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {100, 10});
    needle.GetNode().SetLocalEulerAngles({0, 0, 90});
    needle.GetNode().AddComponent<UiImage>();
    Frame();
    ExpectRect(needle.ScreenRect(), Rect(395, 300, 10, 100));
    EXPECT_TRUE(needle.ContainsScreenPoint({400, 390}));
    EXPECT_FALSE(needle.ContainsScreenPoint({450, 300}));
    ASSERT_EQ(ui.DrawList().Quads().size(), 1u);
    ExpectRect(ui.DrawList().Quads()[0].Bounds(), Rect(395, 300, 10, 100));
}

// ---- Images ----

float Area(const UiImage::LocalQuad& q) {
    float twice = 0;
    for (int i = 0; i < 4; ++i)
        twice += Cross(q.position[i], q.position[(i + 1) % 4]);
    return std::fabs(twice) * 0.5f;
}

TEST(UiImageFill, FilledPartsAndTheirUvs) {
    using host::UiFillMethod;
    struct Case {
        UiFillMethod method;
        int origin;
        float amount;
        bool clockwise;
        Rect bounds;  // of everything filled, in a 100 x 100 rectangle at the origin
        float area;
    };
    const Case cases[] = {
        {UiFillMethod::None, 0, 0.3f, true, {0, 0, 100, 100}, 10000},
        {UiFillMethod::Horizontal, 0, 0.25f, true, {0, 0, 25, 100}, 2500},
        {UiFillMethod::Horizontal, 1, 0.25f, true, {75, 0, 25, 100}, 2500},
        {UiFillMethod::Vertical, 0, 0.5f, true, {0, 0, 100, 50}, 5000},
        {UiFillMethod::Vertical, 1, 0.2f, true, {0, 80, 100, 20}, 2000},
        {UiFillMethod::Horizontal, 0, 0, true, {}, 0},
        // Radial: from the bottom clockwise (to the left), from the top counter-clockwise (to the left).
        {UiFillMethod::Radial360, 0, 0.125f, true, {0, 0, 50, 50}, 1250},
        {UiFillMethod::Radial360, 0, 0.25f, true, {0, 0, 50, 50}, 2500},
        {UiFillMethod::Radial360, 0, 0.625f, true, {0, 0, 100, 100}, 6250},
        {UiFillMethod::Radial360, 2, 0.25f, false, {0, 50, 50, 50}, 2500},
        {UiFillMethod::Radial360, 1, 0.5f, false, {0, 50, 100, 50}, 5000},
        {UiFillMethod::Radial360, 3, 1, true, {0, 0, 100, 100}, 10000},
    };
    const Rect rect(0, 0, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << host::EnumName(c.method) << " origin " << c.origin << " amount " << c.amount);
        const auto quads =
            UiImage::FillGeometry(rect, Rect(0, 0, 1, 1), c.method, c.origin, c.amount, c.clockwise);
        float area = 0;
        Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const auto& q : quads) {
            area += Area(q);
            for (int i = 0; i < 4; ++i) {
                lo = Min(lo, q.position[i]);
                hi = Max(hi, q.position[i]);
                // The texture is never stretched: uv follows position over the whole rectangle.
                EXPECT_NEAR(q.uv[i].x, q.position[i].x / 100, 1e-5f);
                EXPECT_NEAR(q.uv[i].y, q.position[i].y / 100, 1e-5f);
            }
        }
        EXPECT_NEAR(area, c.area, 0.05f);
        if (c.area > 0)
            ExpectRect(Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y), c.bounds);
        else
            EXPECT_TRUE(quads.empty());
    }
}

TEST_F(UiTest, DrawListFollowsCanvasOrderThenHierarchyWithTextureIds) {
    Canvas& top = MakeCanvas(5);
    Canvas& bottom = MakeCanvas(0);
    t.host.Statics<host::Screen>().SetSize(1600, 1200);  // scale 2
    UiRect& bar = Widget(bottom.GetNode(), "bar", {0, 0}, {0, 0}, {10, 10}, {100, 20});
    auto* fill = bar.GetNode().AddComponent<UiImage>();
    fill->FillMethod = host::UiFillMethod::Horizontal;
    fill->FillAmount = 0.5f;
    fill->Color = host::Color::Red();
    auto sprite = host::Texture::Solid(host::Color::White());
    fill->SetSprite(sprite);
    UiRect& over = Widget(top.GetNode(), "over", {0, 0}, {0, 0}, {0, 0}, {10, 10});
    over.GetNode().AddComponent<UiImage>();
    Frame();

    const auto& quads = ui.DrawList().Quads();
    ASSERT_EQ(quads.size(), 2u);
    ExpectRect(quads[0].Bounds(), Rect(20, 20, 100, 40));  // half of 200 x 40 pixels
    EXPECT_NEAR(quads[0].uv[2].x, 0.5f, 1e-6f);
    EXPECT_EQ(quads[0].color, host::Color::Red());
    EXPECT_EQ(ui.DrawList().GetTexture(quads[0].texture), sprite.get());
    EXPECT_EQ(quads[1].texture, 0u);  // solid
    EXPECT_EQ(ui.DrawList().ScreenWidth(), 1600);
}

// ---- Text ----

// Every glyph a box `size` wide and 0.8 size tall on the baseline, advancing `size`; ascent 0.8,
// descent -0.2: line height = size.
class GridFont : public host::UiFont {
public:
    const host::UiFontFace& Face(float pixelSize) override {
        auto& face = faces_[pixelSize];
        if (!face) {
            face = std::make_unique<host::UiFontFace>();
            face->pixelSize = pixelSize;
            face->metrics = {0.8f * pixelSize, -0.2f * pixelSize, 0};
            face->atlas = host::Texture::Solid(host::Color::White());
            for (char32_t c = U' '; c < 127; ++c)
                face->glyphs[c] = {Rect(0, 0, pixelSize, 0.8f * pixelSize), Rect(0, 0, 1, 1), pixelSize,
                                   c != U' '};
        }
        return *face;
    }

private:
    std::map<float, std::unique_ptr<host::UiFontFace>> faces_;
};

TEST(UiTextLayout, AlignmentPlacesLinesInTheRectangle) {
    using host::UiTextAnchor;
    struct Case {
        UiTextAnchor alignment;
        const char* text;
        std::vector<Vector2> lineStarts;  // pen and baseline of each line's first glyph
    };
    // A 200 x 100 rectangle, size-10 text: lines 10 high, ascent 8, descent 2.
    const Case cases[] = {
        {UiTextAnchor::UpperLeft, "abc", {{0, 92}}},
        {UiTextAnchor::MiddleCenter, "abc", {{85, 47}}},
        {UiTextAnchor::LowerRight, "abc", {{170, 2}}},
        {UiTextAnchor::MiddleCenter, "ab\nabcd", {{90, 52}, {80, 42}}},
        {UiTextAnchor::UpperRight, "a\nbb", {{190, 92}, {180, 82}}},
    };
    GridFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host::UiTextStyle style;
        style.fontSize = 10;
        style.alignment = c.alignment;
        const auto layout = host::LayoutText(font, c.text, Rect(0, 0, 200, 100), style);
        ASSERT_EQ(layout.lineWidths.size(), c.lineStarts.size());
        std::size_t glyph = 0;
        for (std::size_t line = 0; line < c.lineStarts.size(); ++line) {
            EXPECT_NEAR(layout.glyphs[glyph].box.x, c.lineStarts[line].x, 1e-4f);
            EXPECT_NEAR(layout.glyphs[glyph].box.y, c.lineStarts[line].y, 1e-4f);
            glyph += static_cast<std::size_t>(layout.lineWidths[line] / 10 + 0.5f);
        }
        EXPECT_EQ(glyph, layout.glyphs.size());
    }
}

TEST(UiTextLayout, WrapsAtSpacesAndMeasuresInUnits) {
    GridFont font;
    host::UiTextStyle style;
    style.fontSize = 10;
    style.wrap = true;
    const auto wrapped = host::LayoutText(font, "aa bb cc dddddddd", Rect(0, 0, 55, 100), style);
    EXPECT_EQ(wrapped.lineWidths, (std::vector<float>{50, 20, 80}));  // the long word overflows whole
    EXPECT_EQ(wrapped.glyphs.size(), 14u);                            // spaces draw nothing

    EXPECT_FLOAT_EQ(host::MeasureText(font, "abc\nabcdef", 10), 60);
    // Twice the pixels per unit bakes twice as big but measures the same in units.
    EXPECT_FLOAT_EQ(host::MeasureText(font, "abc", 10, 2), 30);
    EXPECT_EQ(host::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xFF"),
              (std::u32string{U'a', U'\u00E9', U'\u20AC', U'\uFFFD'}));
}

TEST_F(UiTest, TextGlyphsGoToTheDrawListScaledByTheCanvas) {
    ui.SetFont(std::make_shared<GridFont>());
    t.host.Statics<host::Screen>().SetSize(1600, 1200);
    Canvas& canvas = MakeCanvas();
    UiRect& r = Widget(canvas.GetNode(), "label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    auto* text = r.GetNode().AddComponent<host::UiText>();
    text->Text = "ab";
    text->FontSize = 10;
    text->Alignment = host::UiTextAnchor::MiddleCenter;
    Frame();
    const auto& quads = ui.DrawList().Quads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].kind, host::UiQuadKind::Glyph);
    // 20 units wide centred on the screen centre, the baseline 3 units below it, baked at 20 pixels.
    ExpectRect(quads[0].Bounds(), Rect(800 - 20, 600 - 6, 20, 16));
    EXPECT_FLOAT_EQ(text->PreferredWidth(), 20);
}

// ---- Pointers ----

class UiPointerTest : public UiTest {
protected:
    Canvas& canvas = MakeCanvas();
    // Screen rectangles: a = (150..250, 250..350), b = (550..650, 250..350).
    UiButton& a = Button(canvas.GetNode(), "a", -200);
    UiButton& b = Button(canvas.GetNode(), "b", 200);
    int clicksA = 0, clicksB = 0;
    host::Subscription onA = a.OnClick.Subscribe([this] { ++clicksA; });
    host::Subscription onB = b.OnClick.Subscribe([this] { ++clicksB; });

    static constexpr Vector2 OnA{200, 300}, OnB{600, 300}, Empty{400, 300};
};

TEST_F(UiPointerTest, ATouchPressesHoldsAndClicks) {
    input.SetTouch(0, OnA);
    Frame();
    EXPECT_TRUE(a.IsPressed());
    EXPECT_TRUE(a.IsPointerInside());
    EXPECT_EQ(clicksA, 0);
    auto* image = a.GetNode().GetComponent<UiImage>();
    EXPECT_EQ(image->Tint(), a.PressedColor);

    Frame();
    Frame();
    EXPECT_TRUE(a.IsPressed()) << "held across frames";

    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicksA, 1);
    EXPECT_FALSE(a.IsPressed());
    EXPECT_FALSE(a.IsPointerInside()) << "a lifted finger is nowhere";
    EXPECT_EQ(image->Tint(), a.NormalColor);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(UiPointerTest, TwoFingersHoldTwoButtonsIndependently) {
    input.SetTouch(3, OnA);
    input.SetTouch(7, OnB);
    Frame();
    EXPECT_TRUE(a.IsPressed());
    EXPECT_TRUE(b.IsPressed());

    input.EndTouch(7);
    Frame();
    EXPECT_EQ(clicksB, 1);
    EXPECT_FALSE(b.IsPressed());
    EXPECT_TRUE(a.IsPressed()) << "the other finger still holds a";
    EXPECT_EQ(clicksA, 0);

    input.EndTouch(3);
    Frame();
    EXPECT_EQ(clicksA, 1);
    EXPECT_FALSE(a.IsPointerInside());
}

TEST_F(UiPointerTest, InsideFollowsASlidingFingerAndPressedNeedsThePressingFinger) {
    int entersB = 0, exitsB = 0;
    auto enter = b.OnPointerEnter.Subscribe([&](const host::UiPointerEventData&) { ++entersB; });
    auto exit = b.OnPointerExit.Subscribe([&](const host::UiPointerEventData&) { ++exitsB; });

    input.SetTouch(0, OnA);
    Frame();
    input.SetTouch(0, Empty);
    Frame();
    EXPECT_FALSE(a.IsPointerInside());
    EXPECT_FALSE(a.IsPressed()) << "pressed only while the pressing finger is over the button";
    EXPECT_TRUE(a.IsPointerDown());

    input.SetTouch(0, OnB);
    Frame();
    EXPECT_TRUE(b.IsPointerInside()) << "a finger slid on from elsewhere counts as inside";
    EXPECT_FALSE(b.IsPressed()) << "but it did not press b";
    EXPECT_EQ(entersB, 1);

    input.SetTouch(0, OnA);
    Frame();
    EXPECT_EQ(exitsB, 1);
    EXPECT_TRUE(a.IsPressed()) << "sliding back restores the press without a new touch";

    input.SetTouch(0, OnB);
    Frame();
    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicksA + clicksB, 0) << "down on a and up on b clicks neither";
    EXPECT_EQ(exitsB, 2);
    EXPECT_FALSE(a.IsPointerDown());
}

TEST_F(UiPointerTest, TheMouseHoversPressesAndClicks) {
    input.SetMousePosition(OnB);
    Frame();
    EXPECT_TRUE(b.IsPointerInside());
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(b.GetNode().GetComponent<UiImage>()->Tint(), b.HighlightedColor);

    input.SetMouseButton(0, true);
    Frame();
    EXPECT_TRUE(b.IsPressed());
    input.SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicksB, 1);
    EXPECT_TRUE(b.IsPointerInside()) << "the mouse stays where it is";

    // With touch emulation the mouse is finger 0; it must not act twice.
    input.SetTouchEmulation(true);
    input.SetMousePosition(OnA);
    input.SetMouseButton(0, true);
    Frame();
    input.SetMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicksA, 1);
}

TEST_F(UiPointerTest, ButtonsThatCannotBeUsedNeverPressOrClick) {
    a.Interactable = false;
    input.SetTouch(0, OnA);
    Frame();
    EXPECT_FALSE(a.IsPressed());
    EXPECT_TRUE(a.IsPointerInside());
    EXPECT_EQ(a.GetNode().GetComponent<UiImage>()->Tint(), a.DisabledColor);
    input.EndTouch(0);
    Frame();
    EXPECT_EQ(clicksA, 0);

    // Hidden while held: the press is forgotten, and showing it again does not bring it back.
    input.SetTouch(1, OnB);
    Frame();
    b.GetNode().SetActive(false);
    EXPECT_FALSE(b.IsPressed());
    Frame();
    b.GetNode().SetActive(true);
    Frame();
    EXPECT_TRUE(b.IsPointerInside());
    EXPECT_FALSE(b.IsPressed());
    input.EndTouch(1);
    Frame();
    EXPECT_EQ(clicksB, 0);
}

TEST_F(UiPointerTest, RaycastReportsWhatLiesUnderAPointTopMostFirst) {
    // An icon inside a, and a second canvas sorted above with a panel over b.
    UiRect& icon = Widget(a.GetNode(), "icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    icon.GetNode().AddComponent<UiImage>();
    auto* label = Widget(a.GetNode(), "label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100})
                      .GetNode()
                      .AddComponent<host::UiText>();  // text is not a ray-cast target
    Canvas& overlay = MakeCanvas(1);
    UiRect& panel = Widget(overlay.GetNode(), "panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {300, 300});
    panel.GetNode().AddComponent<UiImage>();
    overlay.GetNode().SetSiblingIndex(0);  // first in the scene, still on top by its sort order
    Frame();

    auto names = [&](Vector2 p) {
        std::vector<std::string> out;
        for (const auto& hit : events.RaycastAll(p))
            out.push_back(hit.graphic->GetNode().Name());
        return out;
    };
    EXPECT_EQ(names(OnA), (std::vector<std::string>{"icon", "a"}));
    EXPECT_EQ(names({160, 260}), (std::vector<std::string>{"a"}));
    EXPECT_EQ(names(OnB), (std::vector<std::string>{"panel", "b"}));
    EXPECT_TRUE(names({20, 20}).empty());
    EXPECT_TRUE(names(Empty).empty());
    EXPECT_NE(label, nullptr);

    // The icon hands its touch to the button it sits in; the panel blocks the button beneath.
    EXPECT_EQ(events.ButtonAt(OnA), &a);
    EXPECT_EQ(events.ButtonAt(OnB), nullptr);
    input.SetTouch(0, OnB);
    Frame();
    EXPECT_FALSE(b.IsPointerInside());
}

TEST_F(UiPointerTest, PointersWithoutAnInputServiceComeFromTheCaller) {
    events.SetReadInput(false);
    events.ProcessPointers({{0, OnA, true}});
    EXPECT_TRUE(a.IsPressed());
    events.ProcessPointers({{0, OnA, false}});
    EXPECT_EQ(clicksA, 1);
    // A pointer that disappears while down is a cancelled press: no click.
    events.ProcessPointers({{4, OnB, true}});
    events.ProcessPointers({});
    EXPECT_FALSE(b.IsPressed());
    EXPECT_EQ(clicksB, 0);
}

TEST(UiEventOrder, InstalledBeforeTheInputServiceItStillReadsFreshPointers) {
    test::TestHost t;
    auto& events = t.host.Install(std::make_unique<host::UiEventSystem>(t.host));
    auto& input = t.host.Install(std::make_unique<host::Input>(t.host));
    t.host.Statics<host::Screen>().SetSize(800, 600);
    Node& root = t.host.CreateNode("Canvas");
    root.AddComponent<UiRect>();
    root.AddComponent<Canvas>()->ReferenceResolution = {800, 600};
    Node& n = t.host.CreateNode("b", &root);
    n.AddComponent<UiRect>();
    n.AddComponent<UiImage>();
    auto* b = n.AddComponent<UiButton>();
    t.Frame();  // the event system moves behind the input service here

    input.SetTouch(0, {400, 300});
    t.Frame();
    EXPECT_TRUE(b->IsPressed()) << "pressed the frame the finger went down";
    EXPECT_EQ(events.ButtonAt({400, 300}), b);
}

}  // namespace
