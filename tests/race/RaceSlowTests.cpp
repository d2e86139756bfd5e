#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "CircuitRaceScene.h"
#include "ai/RaceAIControl.h"
#include "app/Race.h"

namespace race_test {
namespace {

// 20 cars of every shipped template and setting, 5 laps of the circuit; and the same seed gives
// the same race.
TEST(RaceSlow, TwentyCarsFinishFiveLapsInsideTheCircuitAndRaceTheSameTwice) {
    app::RaceOptions race;
    race.ai = 20;
    race.laps = 5;
    float widest = 0;  // m, the farthest any car got from its route point
    race.onStep = [&](host::Host& h) {
        if (h.GetTime().FixedStepCount() % 10) return;
        for (const Zorvan::RaceAIControl* d : h.FindComponents<Zorvan::RaceAIControl>())
            widest = std::max(widest, host::Distance(d->GetNode().Position(), d->ProgressPoint().Position));
    };
    app::GameOptions options = Options();
    options.seed = 7;
    std::vector<app::RaceResult> first, again, twice;
    ASSERT_TRUE(app::RaceResults(options, race, first));
    // The same start twice more, over a lap, is enough to show the same seed gives the same race.
    race.onStep = nullptr;
    race.laps = 1;
    ASSERT_TRUE(app::RaceResults(options, race, again));
    ASSERT_TRUE(app::RaceResults(options, race, twice));

    ASSERT_EQ(first.size(), 20u);
    int collisions = 0;
    for (const app::RaceResult& r : first) {
        EXPECT_TRUE(r.finished) << r.car;
        EXPECT_EQ(r.laps, 5) << r.car;
        collisions += r.collisions;
    }
    std::printf("car-to-car collisions per car per lap: %.2f\n", collisions / 100.0);
    EXPECT_LT(collisions, 20 * 5) << "fewer than one car-to-car collision per car per lap";
    EXPECT_LT(widest, 6 + 14 + 1) << "no car beyond the barriers";
    EXPECT_EQ(app::RaceResultsJson(race, again), app::RaceResultsJson(race, twice));
}

}  // namespace
}  // namespace race_test
