#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Rect.h"
#include "host/math/Vector2.h"
#include "host/render/Texture.h"

namespace engine {

struct Vertex2D {
    float x, y;  // screen pixels from the bottom-left corner
    float u, v;  // texture coordinates, v = 0 at the bottom of the texture
    float r, g, b, a;
};

// The 2-D layer drawn over the 3-D scene each frame (UI, developer overlays): textured or plain
// quads in screen pixels, (0, 0) at the bottom-left corner and y up, drawn in the order added with
// straight alpha blending. Quads that share a texture and clip go out in one draw call, so keeping
// glyphs and icons in one atlas texture keeps the layer cheap.
class Batch2D {
public:
    struct Command {
        std::shared_ptr<const host::Texture> texture;  // none: plain colour
        bool clipped = false;
        host::Rect clip;              // pixels, when clipped
        std::uint32_t firstQuad = 0;  // into the quads
        std::uint32_t quadCount = 0;
    };

    void Begin(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Texture for the quads that follow; none draws plain colour.
    void SetTexture(std::shared_ptr<const host::Texture> texture);
    // Quads that follow are cut to this rectangle (pixels).
    void SetClip(const host::Rect& clip);
    void ClearClip();

    // An axis-aligned quad; uv is the part of the texture it shows (the whole of it by default).
    void Quad(const host::Rect& rect, const host::Color& color, const host::Rect& uv = {0, 0, 1, 1});
    // Any four corners (rotated needles, skewed bars), counter-clockwise from the bottom-left.
    void Quad(const std::array<host::Vector2, 4>& corners, const std::array<host::Vector2, 4>& uvs,
              const host::Color& color);

    // Four vertices per quad, in drawing order.
    const std::vector<Vertex2D>& Vertices() const { return vertices_; }
    const std::vector<Command>& Commands() const { return commands_; }
    std::size_t QuadCount() const { return vertices_.size() / 4; }

private:
    Command& Current();

    int width_ = 0, height_ = 0;
    std::shared_ptr<const host::Texture> texture_;
    bool clipped_ = false;
    host::Rect clip_;
    std::vector<Vertex2D> vertices_;
    std::vector<Command> commands_;
};

}  // namespace engine
