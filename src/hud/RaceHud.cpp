/*
 * Refreshes the race labels at most once per UpdateTime. Each refresh looks up the race tracker,
 * the game controller's player car and that car's entry anew, then fills whichever labels are set.
 */
#include "hud/RaceHud.h"

#include <cstdio>

#include "game/GameController.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "race/RaceTracker.h"
#include "vehicle/CarController.h"

namespace Zorvan {

// Negative times show as zero. Seconds are padded to two digits before the point: 65.25 gives
// 1:05.250.
std::string RaceHud::LapTime(float seconds) {
    if (seconds < 0) seconds = 0;
    const int minutes = static_cast<int>(seconds / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%06.3f", minutes, static_cast<double>(seconds - 60.0f * minutes));
    return text;
}

void RaceHud::Update() {
    const float now = GetTime().Now();
    if (now < next_) return;
    next_ = now + UpdateTime;
    const RaceTracker* race = RaceTracker::Instance(GetHost());
    const GameController* game = GameController::Instance(GetHost());
    const CarController* car = game ? game->PlayerCar1() : nullptr;
    const RaceEntry* entry = race && car ? race->EntryOf(*car) : nullptr;
    // Without an entry the labels keep their last text until a later refresh finds one.
    if (!entry) return;
    if (LapText) {
        // lapsDone counts finished laps, so 0 done reads as lap 1.
        const int lap = entry->finished ? race->Laps : entry->lapsDone + 1;
        LapText->Text =
            entry->finished ? "FINISHED" : "LAP " + std::to_string(lap) + "/" + std::to_string(race->Laps);
    }
    if (TimeText) {
        const float lapTime = entry->finished ? entry->lastLap : race->RaceTime() - entry->lapStart;
        TimeText->Text = LapTime(lapTime) + (entry->bestLap > 0 ? "   BEST " + LapTime(entry->bestLap) : "");
    }
    if (PositionText)
        PositionText->Text =
            "P " + std::to_string(race->PositionOf(*car)) + "/" + std::to_string(race->Entries().size());
}

}  // namespace Zorvan
