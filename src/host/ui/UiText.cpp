/*
 * Lays a string out in its rectangle's own units and adds one quad per placed glyph, mapped to
 * screen pixels. Measuring and drawing both pass on the pixels per unit taken from the rectangle's
 * map.
 */
#include "host/ui/UiText.h"

#include <cmath>

#include "host/core/Host.h"
#include "host/ui/UiDrawList.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSystem.h"

namespace host {

namespace {

// Screen pixels per local unit (the canvas scale times every node scale on the way).
float PixelsPerUnit(const Affine2& m) {
    // The determinant is the area scale, so its root is the mean length scale: 2 by 8 gives 4. A
    // mirrored map counts as positive, and a flattened one falls back to 1.
    const float s = std::sqrt(std::fabs(m.Determinant()));
    return s > 0 ? s : 1.0f;
}

}  // namespace

UiText::UiText(Node& node) : UiGraphic(node) {
    // By default the pointer passes through text to the graphic beneath.
    RaycastTarget = false;
}

float UiText::PreferredWidth() const {
    const UiSystem* ui = GetHost().Service<UiSystem>();
    if (!ui || !ui->Font()) return 0;
    const UiRect* rect = GetNode().GetComponent<UiRect>();
    const float ppu = rect && rect->IsLaidOut() ? PixelsPerUnit(rect->LocalToScreen()) : 1.0f;
    return MeasureText(*ui->Font(), Text, FontSize, ppu);
}

void UiText::Populate(const UiBuildContext& context, const UiRect& rect) {
    if (!context.font || Text.empty()) return;
    const Affine2& m = rect.LocalToScreen();
    UiTextStyle style;
    style.fontSize = FontSize;
    style.pixelsPerUnit = PixelsPerUnit(m);
    style.alignment = Alignment;
    style.wrap = Wrap;
    style.lineSpacing = LineSpacing;
    const UiTextLayoutResult layout = LayoutText(*context.font, Text, rect.LocalRect(), style);
    if (layout.glyphs.empty()) return;
    const std::uint32_t texture = context.list.TextureId(layout.atlas);
    const host::Color color = DrawColor();
    for (const UiPlacedGlyph& g : layout.glyphs) {
        UiQuad q = UiQuad::FromRect(g.box, g.uv, color, texture);
        // Corners are mapped one by one, so text turns with its rectangle.
        for (Vector2& p : q.position)
            p = m.Apply(p);
        q.kind = UiQuadKind::Glyph;
        context.list.Add(q);
    }
}

}  // namespace host
