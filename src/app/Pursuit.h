#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Game.h"

namespace CLI {
class App;
}

namespace app {

struct PursuitOptions {
    std::string scene;
    std::string target;  // car template of the target
    int chasers = 1;
    double seconds = 60;
    std::optional<std::uint64_t> seed;
    std::filesystem::path drive;    // the target's drive track; empty: it drives the scene's route
    std::filesystem::path results;  // JSON; empty: none
    std::string car = "sedan";      // the chasers' template
};

// Parks pursuit drivers at the town's chaser spots, sends the target off from the scene's start
// and prints, per chaser, when it set off, the time to its first contact with the target, its mean
// distance while chasing, its collisions with the world and its stuck recoveries.
int Pursuit(const GameOptions& game, const PursuitOptions& pursuit);
// The `pursuit` subcommand, its options filling `pursuit`.
CLI::App* AddPursuitCommand(CLI::App& cli, PursuitOptions& pursuit);

}  // namespace app
