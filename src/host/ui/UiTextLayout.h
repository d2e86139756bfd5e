#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Rect.h"
#include "host/reflect/EnumInfo.h"
#include "host/render/Texture.h"

namespace host {

class UiFont;

// Where text sits in its rectangle.
enum class UiTextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
ZORVAN_ENUM(UiTextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
            LowerLeft, LowerCenter, LowerRight)

struct UiTextStyle {
    float fontSize = 14;      // UI units
    float pixelsPerUnit = 1;  // the canvas scale: glyphs are baked at fontSize * pixelsPerUnit
    UiTextAnchor alignment = UiTextAnchor::UpperLeft;
    bool wrap = false;      // break lines at spaces to fit the rectangle's width
    float lineSpacing = 1;  // multiple of the font's line height
};

// A glyph placed in the text's local space (UI units, y up).
struct UiPlacedGlyph {
    Rect box;
    Rect uv;
};

struct UiTextLayoutResult {
    std::vector<UiPlacedGlyph> glyphs;
    std::shared_ptr<Texture> atlas;
    std::vector<float> lineWidths;  // UI units, one per line
};

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The width of the widest line of `text` (no wrapping), in UI units.
float MeasureText(UiFont& font, std::string_view text, float fontSize, float pixelsPerUnit = 1);

// Lines broken at '\n' (and at spaces when wrapping; a word wider than the rectangle stays whole and
// overflows), each aligned in `rect`. Text may overflow the rectangle; nothing is clipped.
UiTextLayoutResult LayoutText(UiFont& font, std::string_view text, const Rect& rect,
                              const UiTextStyle& style);

}  // namespace host
