// Loading a driving scene with its roster: the proving ground with 122 inactive roster cars built
// into their slots and the two selected ones woken, then the first frame (the game controller
// starts, the player binds, the selected cars' bodies are built or taken from the cache). Arg 0:
// straight into the scene (car 1 of each set); arg 1: cars 17 and 40 picked in a menu.
#include <benchmark/benchmark.h>

#include "app/Game.h"
#include "game/GameStatsSc.h"
#include "host/core/Host.h"

namespace {

void BM_DrivingSceneLoad(benchmark::State& state) {
    app::GameOptions options;
    options.assets = ZORVAN_SOURCE_ASSETS;
    options.quiet = true;
    app::Game game(options);
    host::Host& h = game.Host();
    game.UseNullRenderer();
    if (state.range(0) == 1) {
        GameStatsSc::Flags& flags = GameStatsSc::Selection(h);
        flags.car.fill(false);
        flags.ccar.fill(false);
        flags.car[16] = flags.ccar[39] = true;
        flags.chosen = true;
    }
    for (auto _ : state) {
        if (!h.LoadSceneNow("proving_ground")) {
            state.SkipWithError("the proving ground did not load");
            return;
        }
        h.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_DrivingSceneLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
