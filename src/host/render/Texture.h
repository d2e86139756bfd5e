#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/Color.h"

namespace host {

// A CPU image the renderer uploads on first use and again whenever its revision changes. Pixels are
// RGBA8 with row 0 at the bottom, as texture coordinates (v = 0 at the bottom) and OpenGL count.
class Texture {
public:
    enum class Filter { Point, Bilinear };
    enum class Wrap { Repeat, Clamp };

    std::string name;
    Filter filter = Filter::Bilinear;
    Wrap wrap = Wrap::Repeat;
    bool mipmaps = true;

    Texture() = default;
    Texture(int width, int height, const Color& fill = Color::White());
    // A one-colour texture (a placeholder, a tint for a layer).
    static std::shared_ptr<Texture> Solid(const Color& color, int size = 1);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Width * Height * 4 bytes, row 0 at the bottom. Whoever edits them calls MarkChanged().
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::vector<std::uint8_t>& MutablePixels() { return pixels_; }

    void Resize(int width, int height, const Color& fill = Color::White());
    // Out-of-range coordinates are ignored (set) or read as clear (get). y counts from the bottom.
    void SetPixel(int x, int y, const Color& color);
    Color GetPixel(int x, int y) const;

    std::uint64_t Revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t revision_ = 0;
};

}  // namespace host
