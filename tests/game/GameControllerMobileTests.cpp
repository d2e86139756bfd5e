/*
 * Runs the same two-car scene once as a touch platform and once as a desktop, and checks which
 * player template is built and whether clicks on the panel's buttons reach the controller.
 * Destroying the controller at the end must leave the buttons without subscribers.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/GameController.h"
#include "game/GameScene.h"
#include "host/ui/UiButton.h"
#include "input/touch/MobileUI.h"

namespace game_test {
namespace {

struct PlatformCase {
    std::string name;
    bool touch;
    std::string playerTemplate;
    // Being no template, this overload is preferred to the general PrintTo for named cases, so the
    // two never clash.
    friend void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }
};

class GameControllerPlatformScene : public ::testing::TestWithParam<PlatformCase> {};

// On a touch platform the player object is the mobile one and the panel's buttons serve the
// commands while the controller lives; elsewhere the buttons are left alone.
TEST_P(GameControllerPlatformScene, PicksThePlayerTemplateAndTheTouchPanelButtons) {
    const PlatformCase& c = GetParam();
    GameScene s;
    // Set before the controller is added, because the player template and the button handlers
    // depend on it.
    s.input->SetTouchPlatform(c.touch);
    host::Node& panel = s.t.host.CreateNode("MobileUI");
    auto* ui = panel.AddComponent<Zorvan::MobileUI>();
    auto* next = s.t.host.CreateNode("Next", &panel).AddComponent<host::UiButton>();
    auto* repair = s.t.host.CreateNode("Repair", &panel).AddComponent<host::UiButton>();
    ui->SelectNextCarButton = next;
    ui->RepairButton = repair;  // no restart button: that one is skipped
    Zorvan::CarController* sedan = s.AddCar("Sedan", "sedan");
    Zorvan::CarController* hatch = s.AddCar("Hatch", "hatch", {6, 0.5f, 0});
    Zorvan::GameController* gc = s.AddController();
    s.Frames();

    EXPECT_EQ(Zorvan::GameController::IsMobilePlatform(), c.touch);
    EXPECT_EQ(s.resources->builds[c.playerTemplate], 1);
    EXPECT_EQ(gc->Player1()->GetNode().Name(), "PlayerController_Sedan");

    // On the desktop the click has no handler to run, so the sedan stays the player's car.
    next->OnClick.SafeInvoke();
    EXPECT_EQ(gc->PlayerCar1(), c.touch ? hatch : sedan);
    // The hatch on touch, the sedan otherwise. A repair puts a new object in its place, so a
    // changed pointer shows that the button worked.
    Zorvan::CarController* before = gc->PlayerCar1();
    repair->OnClick.SafeInvoke();
    EXPECT_EQ(gc->PlayerCar1() != before, c.touch);
    s.Frames();

    s.t.host.Destroy(gc->GetNode());
    s.Frames();
    EXPECT_FALSE(next->OnClick.HasSubscribers());
    EXPECT_FALSE(repair->OnClick.HasSubscribers());
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

INSTANTIATE_TEST_SUITE_P(Platforms, GameControllerPlatformScene,
                         ::testing::Values(PlatformCase{"Touch", true, "mobile_player"},
                                           PlatformCase{"Desktop", false, "player"}),
                         CaseName());

}  // namespace
}  // namespace game_test
