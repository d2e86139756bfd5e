#pragma once

#include <memory>
#include <string_view>

#include "host/render/Texture.h"

namespace content {

// Ground and scenery images made in code, each tiling seamlessly, the same pixels every run:
// "asphalt" (grain, aggregate, worn patches), "asphalt_lanes" (asphalt across a 12 m road with
// edge lines and a dashed centre line; one tile is 12 m along), "paint" (worn white line paint
// whose alpha shows the wear, for cutout marking strips), "kerb" (red and white blocks along u),
// "grass", "gravel", "sand", "concrete" (slabs with joints), "chequer" (black and white squares).
// None for any other name.
std::shared_ptr<host::Texture> MakeGroundTexture(std::string_view name);

// The names MakeGroundTexture knows.
inline constexpr std::string_view GroundTextureNames[] = {
    "asphalt", "asphalt_lanes", "paint", "kerb", "grass", "gravel", "sand", "concrete", "chequer"};

}  // namespace content
