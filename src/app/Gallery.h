#pragma once

#include <filesystem>
#include <string>

#include "app/Game.h"

namespace app {

struct GalleryOptions {
    std::filesystem::path out;  // folder for the pictures and index.html
    std::string size = "640x400";
};

// `zorvan gallery`: every body style, and every car template with a built body, drawn offscreen
// from three sides into PNGs, with an index.html grid of names, data and pictures. Exit 0; 1 when
// OpenGL is missing or a file cannot be written; 2 for bad options.
int Gallery(const GameOptions& game, const GalleryOptions& options);

}  // namespace app
