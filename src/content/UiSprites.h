#pragma once

#include <memory>
#include <string_view>

#include "host/render/Texture.h"

namespace host {
class Host;
}

namespace content {

// White, anti-aliased shapes for the HUD and the touch panel, tinted by the image colour:
// "disc", "ring" (a gauge band a tenth of the diameter wide), "roundrect" (corners a quarter of
// the side). nullptr for any other name.
std::shared_ptr<host::Texture> MakeSprite(std::string_view name);

// Serves "sprite:disc", "sprite:ring" and "sprite:roundrect", and the ground textures
// ("texture:asphalt", ... see GroundTextures.h), through the host's resources.
void InstallUiSprites(host::Host& host);

}  // namespace content
