#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/math/Color.h"

namespace engine {

// An RGBA8 picture read back from the renderer. Row 0 is the bottom row, so (x, y) are the same
// pixels as a camera's screen coordinates.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    bool Empty() const { return width <= 0 || height <= 0; }
    const std::uint8_t* At(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x)) *
                       4];
    }
    // 0..1 per channel; clear outside the image.
    host::Color Pixel(int x, int y) const;
};

// Writes a PNG (top row first, as image files are). False with `error` set when it cannot.
bool WritePng(const Image& image, const std::filesystem::path& path, std::string& error);

}  // namespace engine
