/*
 * An RGBA8 image held in one byte vector, four bytes to a pixel, stored row after row.
 * Construction, Solid and later resizing share one fill path. Colours turn from floats to bytes on
 * writing and back on reading.
 */
#include "host/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Clamping comes before rounding, so 1.2 gives 255 instead of wrapping. 0.5 gives 127.5, which
// rounds to 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}

}  // namespace

Texture::Texture(int width, int height, const Color& fill) {
    Resize(width, height, fill);
}

std::shared_ptr<Texture> Texture::Solid(const Color& color, int size) {
    auto t = std::make_shared<Texture>(size, size, color);
    t->mipmaps = false;
    return t;
}

// Negative sizes become 0, leaving an empty pixel buffer. The fill overwrites the whole buffer, so
// nothing of the earlier image survives.
void Texture::Resize(int width, int height, const Color& fill) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    const std::uint8_t c[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels_.size(); ++i)
        pixels_[i] = c[i % 4];
    MarkChanged();
}

void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                static_cast<std::size_t>(x)) *
                               4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
    MarkChanged();
}

// A colour comes back in steps of 1/255: 0.5 is stored as 128 and reads as about 0.502.
Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x)) *
                                     4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace host
