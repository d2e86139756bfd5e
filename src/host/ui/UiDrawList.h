#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Rect.h"
#include "host/math/Vector2.h"
#include "host/render/Texture.h"

namespace host {

enum class UiQuadKind : std::uint8_t { Image, Glyph };

// One convex quadrilateral of the UI overlay. Corners are screen pixels, (0, 0) at the bottom-left
// and y up, in order around the shape (triangles 0-1-2 and 0-2-3); a triangle repeats its last
// corner. Texture 0 draws solid colour; any other id is DrawList::Texture(id), sampled at the uvs
// (v = 0 at the bottom row) and multiplied by the colour.
struct UiQuad {
    std::array<Vector2, 4> position;
    std::array<Vector2, 4> uv;
    Color color;
    std::uint32_t texture = 0;
    UiQuadKind kind = UiQuadKind::Image;

    // An axis-aligned rectangle with a uv rectangle (bottom-left, bottom-right, top-right, top-left).
    static UiQuad FromRect(const Rect& rect, const Rect& uvRect, const Color& color, std::uint32_t texture);
    // The smallest axis-aligned rectangle around the corners.
    Rect Bounds() const;
};

// Everything the UI draws in one frame, in drawing order (later quads cover earlier ones). Built
// whether or not a window exists; the renderer only has to draw it. Textures are kept alive by
// the list until the next frame's build.
class UiDrawList {
public:
    void Clear();
    void Add(const UiQuad& quad) { quads_.push_back(quad); }
    // The id for a texture (1, 2, ...), the same for the same texture within one build; 0 for none.
    std::uint32_t TextureId(const std::shared_ptr<Texture>& texture);

    const std::vector<UiQuad>& Quads() const { return quads_; }
    // nullptr for 0 and unknown ids.
    const Texture* GetTexture(std::uint32_t id) const;
    std::shared_ptr<Texture> SharedTexture(std::uint32_t id) const;
    std::size_t TextureCount() const { return textures_.size(); }
    // The screen size the list was built for, in pixels.
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

private:
    std::vector<UiQuad> quads_;
    std::vector<std::shared_ptr<Texture>> textures_;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace host
