#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"

namespace engine {

// Every error in an authored file, one line each ("path:line:column: what is wrong"), found the
// way loading finds them but without touching any live scene: a scene (scenes/<name>.json), a
// template (templates/<key>.json), the scene list (scenes.json) or a data asset (anything else).
// Templates and assets the file names are looked up under `assetsRoot`; when it is empty, the
// folder holding scenes/ or templates/ above the file, else the file's own folder. Keys served by
// providers rather than files (meshes, clips) are checked against `providers` (the game's
// resources) when given.
std::vector<std::string> CheckFile(const std::filesystem::path& path, const host::ComponentRegistry& registry,
                                   const std::filesystem::path& assetsRoot = {},
                                   const host::Resources* providers = nullptr);

}  // namespace engine
