#include "engine/render/Image.h"

#include <stb/stb_image_write.h>

#include "engine/files/OutputFile.h"

namespace engine {

host::Color Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return host::Color::Clear();
    const std::uint8_t* p = At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool WritePng(const Image& image, const std::filesystem::path& path, std::string& error) {
    if (image.Empty() || image.pixels.size() < static_cast<std::size_t>(image.width) *
                                                   static_cast<std::size_t>(image.height) * 4) {
        error = "no image to write";
        return false;
    }
    // Encoded in memory first, so the file is written (or not) in one checked piece.
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    // A negative stride starting at the last row writes the rows top first.
    const int stride = image.width * 4;
    const std::uint8_t* last = image.At(0, image.height - 1);
    if (!stbi_write_png_to_func(append, &png, image.width, image.height, 4, last, -stride)) {
        error = "cannot encode the picture as PNG";
        return false;
    }
    return WriteOutputFile(path, png, error);
}

}  // namespace engine
