#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "game/GameController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/input/Input.h"
#include "hud/DisappearingText.h"

namespace {

// The shipped circuit: no car stands in a hint when the race starts, so every hint is still there
// after the grid has settled; driving off the player's slot fades the start hint.
TEST(CircuitHintsScene, HintsWaitForTheFieldAndTheStartHintFadesAsThePlayerSetsOff) {
    app::GameOptions o;
    o.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
    o.ads = app::GameOptions::Ads::Off;
    o.quiet = true;
    app::Game game(o);
    host::Host& h = game.Host();
    ASSERT_TRUE(h.LoadSceneNow("circuit"));
    const auto names = [&] {
        std::vector<std::string> out;
        for (const DisappearingText* t : h.FindComponents<DisappearingText>())
            out.push_back(t->GetNode().Name() + (t->DisappearRoutine ? " fading" : ""));
        return out;
    };
    for (int i = 0; i < 30; ++i)
        h.Frame(1.0f / 60);
    EXPECT_EQ(names(), (std::vector<std::string>{"HintStart", "HintTurn1", "HintHairpin"}));

    h.Service<host::Input>()->SetKey(host::KeyCode::UpArrow, true);
    for (int i = 0; i < 150; ++i)
        h.Frame(1.0f / 60);
    const std::vector<std::string> after = names();
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after.front(), "HintStart") << "still waiting";
    EXPECT_EQ(game.ErrorCount(), 0);
}

}  // namespace
