#pragma once

#include <string>

#include "app/Game.h"

namespace app {

// `zorvan bake-terrain SCENE` (a scene name or a scene file): bakes every TerrainGroundEntity the
// file places (CacheDominantTextures) and writes DominateTextures, StepX and StepZ back into that
// file, leaving the rest of its text as it was. One line per baked entity on stdout; bad input
// exits 2 with one "path: what is wrong" line per fault and the file untouched.
int BakeTerrain(const GameOptions& game, const std::string& scene);

}  // namespace app
