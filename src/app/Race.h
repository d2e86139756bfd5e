#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Game.h"

namespace app {

struct RaceOptions {
    std::string scene = "circuit";
    int ai = 19;
    int laps = 3;
    std::string config;                       // empty: the grid's own mix of settings
    std::filesystem::path results;            // JSON written at the end; empty: none
    double maxSeconds = 0;                    // game seconds before the race is called off; 0: 15 min a lap
    std::function<void(host::Host&)> onStep;  // called after every physics step, for tests
};

// One row of the results.
struct RaceResult {
    int position = 0;
    std::string car;
    int laps = 0;
    bool finished = false;
    double totalTime = 0;  // s, finished cars only
    double bestLap = 0;    // s, 0 without a whole lap
    int collisions = 0;
    int offTrack = 0;
    int stuckRecoveries = 0;
};

// A race headless, one physics step a frame as fast as the machine allows, with a progress line
// on a terminal; prints the results table and writes the JSON file when asked.
int RunRace(const GameOptions& game, const RaceOptions& race);
// The same race, in process, for tests and benchmarks: the results in finishing order. `wall`
// gets the seconds it took, `simulated` the game seconds.
bool RaceResults(const GameOptions& game, const RaceOptions& race, std::vector<RaceResult>& results,
                 double* simulated = nullptr, double* wall = nullptr, bool progress = false);
std::string RaceResultsJson(const RaceOptions& race, const std::vector<RaceResult>& results);

}  // namespace app
