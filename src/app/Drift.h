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

struct DriftOptions {
    std::string scene;
    int ai = 1;  // cars, shared out over the scene's routes in turn
    double seconds = 60;
    std::optional<std::uint64_t> seed;
    std::filesystem::path results;  // JSON; empty: none
    std::string car = "drift_sedan";
};

// Runs drift drivers headless on the scene's routes and prints, per car, its drift angles, the
// share of time above 20 degrees, the distance along its route, spins and barrier contacts.
int Drift(const GameOptions& game, const DriftOptions& drift);
// The `drift` subcommand, its options filling `drift`.
CLI::App* AddDriftCommand(CLI::App& cli, DriftOptions& drift);

}  // namespace app
