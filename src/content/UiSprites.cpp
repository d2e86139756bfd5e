/*
 * Draws small white sprites from signed distance functions and hands them out, together with the
 * ground textures, by string key. A shape is a function from a pixel's offset to its distance from
 * the edge, which becomes the pixel's alpha. The installed provider picks the generator by the
 * key's prefix, and a second callback answers whether a key is known without drawing anything.
 */
#include "content/UiSprites.h"

#include "content/GroundTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "host/core/Host.h"
#include "host/reflect/Resources.h"

namespace content {

namespace {

constexpr int Size = 128;

// Coverage of a pixel by a shape given as a signed distance (pixels, negative inside): a one-pixel
// ramp is enough anti-aliasing for shapes drawn near their native size.
float Coverage(float distance) {
    // On the edge (0) a pixel is half covered; it is full from -0.5 inwards and empty from 0.5
    // outwards.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

std::shared_ptr<host::Texture> Shape(const std::string& name,
                                     const std::function<float(float, float)>& distance) {
    // White even where fully transparent, so filtering across an edge blends in no darker colour.
    auto t = std::make_shared<host::Texture>(Size, Size, host::Color(1, 1, 1, 0));
    t->name = name;
    t->wrap = host::Texture::Wrap::Clamp;
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // Measured at pixel centres from the middle of the texture, so x runs from -63.5 to
            // 63.5 and shapes come out symmetric.
            const float px = static_cast<float>(x) + 0.5f - Size * 0.5f;
            const float py = static_cast<float>(y) + 0.5f - Size * 0.5f;
            t->SetPixel(x, y, host::Color(1, 1, 1, Coverage(distance(px, py))));
        }
    }
    t->MarkChanged();
    return t;
}

}  // namespace

std::shared_ptr<host::Texture> MakeSprite(std::string_view name) {
    // One pixel short of the half size, so the outermost pixels stay empty and clamping repeats
    // only transparency.
    constexpr float radius = Size * 0.5f - 1;
    if (name == "disc") {
        return Shape("disc", [](float x, float y) { return std::hypot(x, y) - radius; });
    }
    if (name == "ring") {
        constexpr float band = Size * 0.1f;
        return Shape("ring", [](float x, float y) {
            // Distance from the band's middle circle less half its width: the band is 12.8 wide
            // and runs from radius 50.2 to 63.
            return std::abs(std::hypot(x, y) - (radius - band * 0.5f)) - band * 0.5f;
        });
    }
    if (name == "roundrect") {
        constexpr float corner = Size * 0.25f;
        constexpr float half = radius - corner;
        return Shape("roundrect", [](float x, float y) {
            // Only the part beyond the inner square (half side 31) counts, so straight sides and
            // corners share one formula: at (63, 0) dx is 32 and the distance 0.
            const float dx = std::max(std::abs(x) - half, 0.0f);
            const float dy = std::max(std::abs(y) - half, 0.0f);
            return std::hypot(dx, dy) - corner;
        });
    }
    return nullptr;
}

void InstallUiSprites(host::Host& host) {
    auto* resources = host.Service<host::Resources>();
    if (!resources) return;
    // The callback holds the host by reference, so the host must outlive the provider.
    resources->SetProvider<host::Texture>(
        [&host](std::string_view key) -> std::shared_ptr<host::Texture> {
            constexpr std::string_view prefix = "sprite:", ground = "texture:";
            std::shared_ptr<host::Texture> t;
            if (key.substr(0, prefix.size()) == prefix) t = MakeSprite(key.substr(prefix.size()));
            if (key.substr(0, ground.size()) == ground) t = MakeGroundTexture(key.substr(ground.size()));
            if (!t)
                host.GetLog().Error(
                    "Unknown texture '{0}' (built in: sprite:disc, sprite:ring, sprite:roundrect, "
                    "texture:asphalt, texture:asphalt_lanes, texture:paint, texture:kerb, texture:grass, "
                    "texture:gravel, texture:sand, texture:concrete, texture:chequer)",
                    std::string(key));
            return t;
        },
        [](std::string_view key) {
            constexpr std::string_view ground = "texture:";
            if (key.substr(0, ground.size()) == ground)
                return std::find(std::begin(GroundTextureNames), std::end(GroundTextureNames),
                                 key.substr(ground.size())) != std::end(GroundTextureNames);
            // Repeats the names MakeSprite accepts; a new shape must be added in both places and
            // in the error text above.
            return key == "sprite:disc" || key == "sprite:ring" || key == "sprite:roundrect";
        });
}

}  // namespace content
