/*
 * Runs an AI-only race without rendering and reports the standings as a table and as JSON. RunRace
 * checks the options, hands them to RaceResults and prints what comes back. RaceResults owns the
 * game: it sets up the start grid and the race tracker, steps until everyone has finished or time
 * runs out, then copies the tracker's standings into plain rows. Those rows hold no references to
 * the game, which is gone by the time they are printed. The grid and lap settings must be in place
 * before the first frame.
 */
#include "app/Race.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/CarSession.h"
#include "engine/files/OutputFile.h"
#include "engine/scene/Diagnostics.h"
#include "host/core/Host.h"
#include "host/core/Time.h"
#include "race/RaceGrid.h"
#include "race/RaceTracker.h"

namespace app {

std::string ResolveScene(Game& game, const std::string& requested, const char* command);

namespace {

std::string Seconds(double s) {
    char text[32];
    const int minutes = static_cast<int>(s / 60);
    std::snprintf(text, sizeof text, "%d:%06.3f", minutes, s - 60.0 * minutes);
    return text;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: bytes of 0x80 and up would be negative,
            // compare below 0x20 and break UTF-8 names.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Holds the 6 characters of the escape and its terminator.
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

// Returns false when the game, the scene or its race parts cannot be set up, leaving `results`
// untouched. It also returns false for file errors found at the end, but by then the results are
// filled in.
bool RaceResults(const GameOptions& options, const RaceOptions& race, std::vector<RaceResult>& results,
                 double* simulated, double* wall, bool progress) {
    Game game(options);
    if (game.ErrorCount()) return false;
    host::Host& h = game.Host();
    const std::string scene = ResolveScene(game, race.scene, "race");
    if (scene.empty() || !h.LoadSceneNow(scene)) return false;
    game.UseNullRenderer();
    auto* grid =
        h.FindComponents<Zorvan::RaceGrid>().empty() ? nullptr : h.FindComponents<Zorvan::RaceGrid>()[0];
    Zorvan::RaceTracker* tracker = Zorvan::RaceTracker::Instance(h);
    if (!grid || !tracker) {
        std::fprintf(stderr, "zorvan race: scene '%s' has no start grid and race timing\n",
                     engine::Printable(scene).c_str());
        return false;
    }
    // Headless, nobody drives the player's car: the grid is the AI's alone.
    ClearTrack(h);
    grid->AICount = race.ai;
    // Replaces the grid's whole list, so every AI car gets the one setting; "hard" becomes the key
    // "ai/hard".
    if (!race.config.empty()) grid->Configs = {"ai/" + race.config};
    tracker->Laps = race.laps;

    // Game seconds, not wall seconds. By default 3 laps may take 3 * 900 = 2700 s before the race
    // is called off.
    const double limit = race.maxSeconds > 0 ? race.maxSeconds : 900.0 * race.laps;
    const float dt = h.GetTime().FixedDeltaTime();
    const bool terminal = progress && isatty(STDOUT_FILENO);
    // Started after loading and setup, so the wall time and the real-time factor cover the
    // simulation alone.
    const auto start = std::chrono::steady_clock::now();
    auto lastShown = start;
    // AllFinished is only believed once the race has started. Cars still driving at the limit are
    // reported as unfinished.
    while (h.GetTime().NowPrecise() < limit && !(tracker->Started() && tracker->AllFinished())) {
        h.Frame(dt);
        if (race.onStep) race.onStep(h);
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most four times a second, so that printing does not slow the simulation down.
        if (terminal && now - lastShown > std::chrono::milliseconds(250)) {
            lastShown = now;
            const std::vector<int> order = tracker->Standings();
            // Nothing to show yet. The frame and the onStep call have already happened, so only
            // the printing is skipped.
            if (order.empty()) continue;
            const Zorvan::RaceEntry& leader = tracker->Entries()[order[0]];
            const double elapsed = std::chrono::duration<double>(now - start).count();
            // lapsDone counts whole laps, so the current one is one more, capped at the total: a
            // leader with 3 of 3 done shows 3/3, not 4/3. The speed is game time over wall time:
            // 120 s in 2 s is 60x.
            std::printf("\r\033[Klap %d/%d  leader %s  %s  %.0fx real time",
                        std::min(leader.lapsDone + 1, race.laps), race.laps,
                        engine::Printable(leader.name).c_str(), Seconds(tracker->RaceTime()).c_str(),
                        elapsed > 0 ? h.GetTime().NowPrecise() / elapsed : 0.0);
            std::fflush(stdout);
        }
    }
    if (terminal) std::printf("\r\033[K");
    if (wall) *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (simulated) *simulated = h.GetTime().NowPrecise();

    results.clear();
    int position = 0;
    // Standings gives indices into Entries, best first, so counting up yields the positions.
    for (const int k : tracker->Standings()) {
        const Zorvan::RaceEntry& e = tracker->Entries()[k];
        RaceResult r;
        r.position = ++position;
        r.car = e.name;
        r.laps = e.lapsDone;
        r.finished = e.finished;
        // An unfinished car gets 0 here; readers must look at `finished` before using the time.
        r.totalTime = e.finished ? e.finishTime : 0;
        r.bestLap = e.bestLap;
        r.collisions = e.collisions;
        r.offTrack = e.offTrack;
        r.stuckRecoveries = e.stuckRecoveries;
        results.push_back(r);
    }
    return game.FileErrors() == 0;
}

// Times that do not exist are written as null: the total of an unfinished car and the best lap of
// one without a whole lap. The scene appears as it was requested, not as it was resolved.
std::string RaceResultsJson(const RaceOptions& race, const std::vector<RaceResult>& results) {
    std::string out = "{\n  \"scene\": " + JsonString(race.scene) +
                      ",\n  \"laps\": " + std::to_string(race.laps) + ",\n  \"results\": [\n";
    for (std::size_t k = 0; k < results.size(); ++k) {
        const RaceResult& r = results[k];
        char row[512];
        // The separator is part of the row and is left out on the last one, since JSON allows no
        // trailing comma.
        std::snprintf(
            row, sizeof row,
            "    {\"position\": %d, \"car\": %s, \"laps\": %d, \"finished\": %s, \"total_time\": %s, "
            "\"best_lap\": %s, \"collisions\": %d, \"off_track\": %d, \"stuck_recoveries\": %d}%s\n",
            r.position, JsonString(r.car).c_str(), r.laps, r.finished ? "true" : "false",
            r.finished ? std::to_string(r.totalTime).c_str() : "null",
            r.bestLap > 0 ? std::to_string(r.bestLap).c_str() : "null", r.collisions, r.offTrack,
            r.stuckRecoveries, k + 1 < results.size() ? "," : "");
        out += row;
    }
    return out + "  ]\n}\n";
}

int RunRace(const GameOptions& game, const RaceOptions& race) {
    // Refused here, before any game is loaded; RaceResults does not repeat these checks.
    if (race.ai < 1 || race.ai > 1000 || race.laps < 1 || race.laps > 1000) {
        std::fprintf(stderr, "zorvan race: --ai must be 1..1000 and --laps 1..1000\n");
        return 2;
    }
    if (!race.config.empty() && race.config != "easy" && race.config != "medium" && race.config != "hard") {
        std::fprintf(stderr, "zorvan race: --config must be easy, medium or hard (got '%s')\n",
                     engine::Printable(race.config).c_str());
        return 2;
    }
    std::vector<RaceResult> results;
    double simulated = 0, wall = 0;
    if (!RaceResults(game, race, results, &simulated, &wall, true)) return 2;
    std::printf("%s, %d laps, %zu cars: %.1f s simulated in %.2f s wall, %.0fx real time\n",
                race.scene.c_str(), race.laps, results.size(), simulated, wall,
                wall > 0 ? simulated / wall : 0.0);
    std::printf("%-4s %-20s %5s %12s %10s %10s %9s %6s\n", "pos", "car", "laps", "total", "best lap",
                "collisions", "off-track", "stuck");
    for (const RaceResult& r : results)
        std::printf("%-4d %-20s %5d %12s %10s %10d %9d %6d\n", r.position, engine::Printable(r.car).c_str(),
                    r.laps, r.finished ? Seconds(r.totalTime).c_str() : "DNF",
                    r.bestLap > 0 ? Seconds(r.bestLap).c_str() : "-", r.collisions, r.offTrack,
                    r.stuckRecoveries);
    // Written after the table, so a failed write still leaves the results on the terminal.
    if (!race.results.empty()) {
        std::string error;
        if (!engine::WriteOutputFile(race.results, RaceResultsJson(race, results), error)) {
            std::fprintf(stderr, "zorvan race: %s\n", error.c_str());
            return 2;
        }
    }
    // Cars that did not finish are a normal outcome and do not change the exit code.
    return 0;
}

}  // namespace app
