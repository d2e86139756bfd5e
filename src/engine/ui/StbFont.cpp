/*
 * Turns a TrueType file into ready-to-draw glyph atlases, one per size bucket. Load reads and
 * parses the whole file once; Face rounds the requested size to a bucket and, on the first request
 * for it, has Bake rasterise the fixed code ranges into one texture. The results stay in faces_,
 * so a later request costs only a map lookup. Faces depend on the font object, since their kerning
 * function reads the parsed font data, so a face must not be used after its font is gone.
 */
#include "engine/ui/StbFont.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {

// stb_truetype copies nothing: info keeps a pointer into data, so data must not be resized or
// replaced once the font is initialised. Living on the heap also keeps the address of info fixed
// for the kerning functions that hold it.
struct StbFont::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    std::string name;
};

namespace {

struct CodeRange {
    int first;
    int count;
};

// What the game writes: ASCII, Latin-1, dashes, quotes, bullet, ellipsis, euro, arrows, U+FFFD.
constexpr CodeRange Ranges[] = {{32, 95},    {160, 96},   {0x2013, 2}, {0x2018, 2}, {0x201C, 2},
                                {0x2022, 1}, {0x2026, 1}, {0x20AC, 1}, {0x2190, 4}, {0xFFFD, 1}};

}  // namespace

StbFont::StbFont(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

StbFont::~StbFont() = default;

std::shared_ptr<StbFont> StbFont::Load(const std::filesystem::path& path, std::string* error) {
    auto impl = std::make_unique<Impl>();
    std::ifstream in(path, std::ios::binary);
    if (in) impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Empty data stands for both a file that did not open and one with no bytes; neither may reach
    // the parser.
    if (impl->data.empty()) {
        if (error) *error = "cannot read " + path.string();
        return nullptr;
    }
    // Index 0 picks the first font of a collection; a plain font file has just that one. A
    // negative offset means the data is not recognised.
    const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) {
        if (error) *error = path.string() + " is not a TrueType font";
        return nullptr;
    }
    impl->name = path.stem().string();
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<StbFont>(new StbFont(std::move(impl)));
}

int StbFont::Bucket(float pixelSize) {
    if (!(pixelSize > 4)) return 4;  // NaN too
    // The cap comes before the rounding, so an infinite size becomes 128 instead of overflowing
    // the integer. Above 32 the result goes to the nearest multiple of 4, halves upwards: 33 gives
    // 35 / 4 * 4 = 32, 34 gives 36.
    const int whole = static_cast<int>(std::lround(std::min(pixelSize, 128.0f)));
    return whole <= 32 ? whole : (whole + 2) / 4 * 4;
}

// The returned reference stays valid while other sizes are baked, because each face has its own
// allocation and entries are never removed.
const host::UiFontFace& StbFont::Face(float pixelSize) {
    const int bucket = Bucket(pixelSize);
    auto it = faces_.find(bucket);
    if (it == faces_.end()) it = faces_.emplace(bucket, Bake(bucket)).first;
    return *it->second;
}

std::unique_ptr<host::UiFontFace> StbFont::Bake(int pixelSize) const {
    auto face = std::make_unique<host::UiFontFace>();
    face->pixelSize = static_cast<float>(pixelSize);
    const stbtt_fontinfo* info = &impl_->info;
    // Converts font units to pixels for the metrics and kerning; it has to use the same em-based
    // size as the packed glyphs below.
    const float scale = stbtt_ScaleForMappingEmToPixels(info, face->pixelSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
    face->metrics = {static_cast<float>(ascent) * scale, static_cast<float>(descent) * scale,
                     static_cast<float>(lineGap) * scale};
    face->kerning = [info, scale](char32_t a, char32_t b) {
        return static_cast<float>(
                   stbtt_GetCodepointKernAdvance(info, static_cast<int>(a), static_cast<int>(b))) *
               scale;
    };

    std::vector<stbtt_pack_range> ranges;
    // One result array per code range, sized before its pointer goes to the packer, which writes
    // through it.
    std::vector<std::vector<stbtt_packedchar>> chars;
    for (const CodeRange& r : Ranges)
        chars.emplace_back(static_cast<std::size_t>(r.count));
    for (std::size_t i = 0; i < std::size(Ranges); ++i) {
        stbtt_pack_range range{};
        // STBTT_POINT_SIZE makes stb read the size as the em size; a bare number would be taken as
        // the height from ascent to descent and disagree with scale.
        range.font_size = STBTT_POINT_SIZE(face->pixelSize);
        range.first_unicode_codepoint_in_range = Ranges[i].first;
        range.num_chars = Ranges[i].count;
        range.chardata_for_range = chars[i].data();
        ranges.push_back(range);
    }

    // The smallest square atlas the glyphs fit in.
    int size = 128;
    std::vector<unsigned char> bitmap;
    for (;; size *= 2) {
        // Clears as well as resizes, so nothing drawn by a failed smaller attempt remains.
        bitmap.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
        stbtt_pack_context pack;
        // One pixel of padding keeps bilinear filtering from picking up a neighbouring glyph.
        if (!stbtt_PackBegin(&pack, bitmap.data(), size, size, 0, 1, nullptr)) break;
        const int packed = stbtt_PackFontRanges(&pack, impl_->data.data(), 0, ranges.data(),
                                                static_cast<int>(ranges.size()));
        stbtt_PackEnd(&pack);
        if (packed || size >= 4096) break;
    }

    // White with coverage in alpha, rows flipped: texture row 0 is the bottom.
    auto atlas = std::make_shared<host::Texture>(size, size, host::Color(1, 1, 1, 0));
    atlas->name = impl_->name + "@" + std::to_string(pixelSize);
    atlas->filter = host::Texture::Filter::Bilinear;
    atlas->wrap = host::Texture::Wrap::Clamp;
    atlas->mipmaps = false;
    auto& pixels = atlas->MutablePixels();
    // Only every fourth element, the alpha, is written. In a 128 atlas the bitmap's top-left pixel
    // goes to row 127, element (127 * 128 + 0) * 4 + 3 = 65027.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[(static_cast<std::size_t>(size - 1 - y) * static_cast<std::size_t>(size) +
                    static_cast<std::size_t>(x)) *
                       4 +
                   3] = bitmap[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(x)];
    atlas->MarkChanged();
    face->atlas = atlas;

    const float inv = 1.0f / static_cast<float>(size);
    for (std::size_t i = 0; i < std::size(Ranges); ++i)
        for (int k = 0; k < Ranges[i].count; ++k) {
            const stbtt_packedchar& pc = chars[i][static_cast<std::size_t>(k)];
            const auto cp = static_cast<char32_t>(Ranges[i].first + k);
            // Glyph index 0 is the font's missing-glyph shape, so such characters get no entry.
            // The space is kept regardless, as its advance is needed.
            if (stbtt_FindGlyphIndex(info, static_cast<int>(cp)) == 0 && cp != U' ')
                continue;  // not in the font
            host::UiGlyph g;
            g.advance = pc.xadvance;
            g.visible = pc.x1 > pc.x0 && pc.y1 > pc.y0;
            // stb measures y downwards from the baseline, the box upwards: yoff -10 and yoff2 2
            // become a bottom of -2 and a height of 12.
            g.box = host::Rect(pc.xoff, -pc.yoff2, pc.xoff2 - pc.xoff, pc.yoff2 - pc.yoff);
            // The v origin follows the flipped rows: a glyph ending at y1 = 32 in a 128 atlas
            // starts at v = 0.75.
            g.uv =
                host::Rect(static_cast<float>(pc.x0) * inv, 1.0f - static_cast<float>(pc.y1) * inv,
                           static_cast<float>(pc.x1 - pc.x0) * inv, static_cast<float>(pc.y1 - pc.y0) * inv);
            face->glyphs.emplace(cp, g);
        }
    return face;
}

}  // namespace engine
