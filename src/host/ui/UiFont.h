#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "host/math/Rect.h"
#include "host/render/Texture.h"

namespace host {

// One glyph of a baked face, in the face's pixels: `box` is the bitmap's rectangle relative to the
// pen on the baseline (y up), `uv` where the bitmap lies in the atlas.
struct UiGlyph {
    Rect box;
    Rect uv;
    float advance = 0;
    bool visible = false;  // false for spaces: nothing to draw
};

// Line metrics of a face in its pixels; descent is negative (below the baseline).
struct UiFontMetrics {
    float ascent = 0;
    float descent = 0;
    float lineGap = 0;
    float LineHeight() const { return ascent - descent + lineGap; }
};

// A font baked at one pixel size: glyph table and atlas. The atlas is white with coverage in
// alpha, so text draws like any sprite (texture times colour).
struct UiFontFace {
    float pixelSize = 0;
    UiFontMetrics metrics;
    std::shared_ptr<Texture> atlas;
    std::unordered_map<char32_t, UiGlyph> glyphs;
    char32_t fallback = U'?';                          // drawn for characters the face lacks
    std::function<float(char32_t, char32_t)> kerning;  // extra advance between a pair; may be empty

    // The glyph of `c`, else the fallback's, else nullptr.
    const UiGlyph* Find(char32_t c) const {
        auto it = glyphs.find(c);
        if (it == glyphs.end()) it = glyphs.find(fallback);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    float Kerning(char32_t a, char32_t b) const { return kerning ? kerning(a, b) : 0.0f; }
};

// A typeface that serves faces by pixel size. Implementations bake each size bucket once and keep
// it; the face for a size may be baked at a nearby size (glyphs are then scaled by
// size / face.pixelSize).
class UiFont {
public:
    virtual ~UiFont() = default;
    // Faces stay valid, at the same address, while the font lives.
    virtual const UiFontFace& Face(float pixelSize) = 0;
};

}  // namespace host
