#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"

namespace app {

// Exit codes: 0 success, 2 bad input (unknown scene, bad file), 1 anything else.
struct RunOptions {
    std::string scene;  // empty: the first scene of the list
    double seconds = 10;
    double frameTime = 1.0 / 60.0;
};

int RunScene(const GameOptions& game, const RunOptions& run);
int CheckFiles(const GameOptions& game, const std::vector<std::filesystem::path>& files);
int ListScenes(const GameOptions& game);
// No subcommand: play the default scene (headless until the window backend exists).
int PlayDefault(const GameOptions& game);

}  // namespace app
