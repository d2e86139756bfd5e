/*
 * Turns UTF-8 text into glyph boxes placed in a rectangle, and measures text without placing it.
 * Both entry points decode to code points, fetch a face for the pixel size, split the text with
 * BreakLines and sum advances with RunWidth. Widths stay in face pixels until one factor converts
 * them to UI units. Placement repeats RunWidth's pen arithmetic glyph by glyph, so the two must
 * change together or centred and right-aligned lines drift.
 */
#include "host/ui/UiTextLayout.h"

#include <algorithm>

#include "host/ui/UiFont.h"

namespace host {

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        // The lead byte's high bits give the number of continuation bytes, and each of those adds
        // six bits. C3 A9 starts with cp = 3 and ends as (3 << 6) | 0x29 = 0xE9.
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            const std::size_t at = i + static_cast<std::size_t>(k);
            if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[at]) & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so the bytes after it are decoded afresh and a valid
            // character there survives. A cut-off E2 82 gives two U+FFFD.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

// Advance of a run in face pixels, kerning included.
float RunWidth(const UiFontFace& face, std::u32string_view run) {
    float width = 0;
    char32_t previous = 0;
    for (char32_t c : run) {
        // Zero means no character yet. A character without a glyph adds no advance but still
        // counts as the left half of the next kerning pair.
        if (previous) width += face.Kerning(previous, c);
        if (const UiGlyph* g = face.Find(c)) width += g->advance;
        previous = c;
    }
    return width;
}

// Lines of the text; with maxWidth >= 0 (face pixels) paragraphs are broken at spaces.
std::vector<std::u32string> BreakLines(const UiFontFace& face, const std::u32string& text, float maxWidth) {
    // The result holds at least one line: empty text gives one empty line, and a final newline
    // adds one. LayoutText relies on this when it takes one off the count.
    std::vector<std::u32string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(U'\n', start);
        const std::u32string paragraph = text.substr(start, end == std::u32string::npos ? end : end - start);
        if (maxWidth < 0) {
            lines.push_back(paragraph);
        } else {
            std::u32string line;
            bool any = false;
            std::size_t w = 0;
            // The <= lets an empty paragraph or a trailing space still yield one last empty word;
            // w then passes the end and stops the loop.
            while (w <= paragraph.size()) {
                std::size_t space = paragraph.find(U' ', w);
                if (space == std::u32string::npos) space = paragraph.size();
                const std::u32string word = paragraph.substr(w, space - w);
                std::u32string candidate = any ? line + U' ' + word : word;
                // Without the test of any, a first word wider than the limit would push an empty
                // line before it. The space at a break is dropped.
                if (any && RunWidth(face, candidate) > maxWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = std::move(candidate);
                }
                any = true;
                w = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

float MeasureText(UiFont& font, std::string_view text, float fontSize, float pixelsPerUnit) {
    const float pixels = fontSize * pixelsPerUnit;
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(pixels > 0)) return 0;
    const UiFontFace& face = font.Face(pixels);
    // The face may be baked at another size than asked. With size 14, scale 2 and a 32-pixel face
    // this is 28 / 32 / 2 = 0.4375 units per face pixel.
    const float toUnits = pixels / face.pixelSize / pixelsPerUnit;
    float widest = 0;
    for (const std::u32string& line : BreakLines(face, DecodeUtf8(text), -1))
        widest = std::max(widest, RunWidth(face, line));
    return widest * toUnits;
}

UiTextLayoutResult LayoutText(UiFont& font, std::string_view text, const Rect& rect,
                              const UiTextStyle& style) {
    UiTextLayoutResult result;
    const float pixels = style.fontSize * style.pixelsPerUnit;
    if (!(pixels > 0) || text.empty()) return result;
    const UiFontFace& face = font.Face(pixels);
    result.atlas = face.atlas;
    const float k = pixels / face.pixelSize / style.pixelsPerUnit;  // face pixels to UI units

    const auto lines = BreakLines(face, DecodeUtf8(text), style.wrap ? rect.width / k : -1.0f);
    const float ascent = face.metrics.ascent * k;
    const float descent = face.metrics.descent * k;
    const float lineHeight = face.metrics.LineHeight() * k * style.lineSpacing;
    // Line spacing applies only between baselines, so a single line is ascent minus descent tall
    // whatever the spacing.
    const float blockHeight = static_cast<float>(lines.size() - 1) * lineHeight + (ascent - descent);

    // Relies on the order of UiTextAnchor: MiddleRight is 5, giving column 2 and row 1.
    const int column = static_cast<int>(style.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(style.alignment) / 3;     // upper, middle, lower
    const float top = row == 0   ? rect.YMax()
                      : row == 1 ? rect.Center().y + blockHeight * 0.5f
                                 : rect.YMin() + blockHeight;

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = RunWidth(face, lines[i]) * k;
        result.lineWidths.push_back(width);
        float pen = column == 0   ? rect.XMin()
                    : column == 1 ? rect.Center().x - width * 0.5f
                                  : rect.XMax() - width;
        const float baseline = top - ascent - static_cast<float>(i) * lineHeight;
        char32_t previous = 0;
        for (char32_t c : lines[i]) {
            if (previous) pen += face.Kerning(previous, c) * k;
            previous = c;
            const UiGlyph* g = face.Find(c);
            // A missing glyph leaves the pen in place, as in RunWidth. An invisible one draws
            // nothing but still advances.
            if (!g) continue;
            if (g->visible)
                result.glyphs.push_back(
                    {Rect(pen + g->box.x * k, baseline + g->box.y * k, g->box.width * k, g->box.height * k),
                     g->uv});
            pen += g->advance * k;
        }
    }
    return result;
}

}  // namespace host
