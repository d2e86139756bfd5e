/*
 * Checks how a player controller binds itself and the objects in its InitializeObjects list to a
 * vehicle, once through a direct Initialize call and once through the automatic path at start.
 * Probes under the player's node write their labels into the scene's shared journal as they are
 * bound, so the journal shows both which objects were bound and in what order. The parameterized
 * test varies the list and the kind of target, including none at all.
 */
#include "game/PlayerController.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/GameScene.h"

namespace game_test {
namespace {

enum class Bound { Car, Trailer, Nothing };

struct BindCase {
    std::string name;
    std::vector<int> listed;  // probes 0..2 by index, in list order
    Bound target;
    // Labels expected after Initialize. Empty for an empty list, but also for a null target, where
    // listed probes must stay unbound.
    std::vector<std::string> journal;
    friend void PrintTo(const BindCase& c, std::ostream* os) { *os << c.name; }
};

class PlayerControllerScene : public ::testing::TestWithParam<BindCase> {};

TEST_P(PlayerControllerScene, BindsItselfThenItsListInOrder) {
    const BindCase& c = GetParam();
    GameScene s;
    Zorvan::CarController* car = s.AddCar("Sedan", "sedan");
    Zorvan::VehicleController* trailer = BuildTrailer(s.t.host)->GetComponent<Zorvan::VehicleController>();
    host::Node& root = s.t.host.CreateNode("Player");
    auto* player = root.AddComponent<Zorvan::PlayerController>();
    std::vector<SeatProbe*> probes;
    for (const char* label : {"a", "b", "c"}) {
        probes.push_back(s.t.host.CreateNode(label, &root).AddComponent<SeatProbe>());
        probes.back()->label = label;
        probes.back()->journal = &s.journal;
    }
    // Numbers pick probes by position, so {2, 0, 1} lists c, a, b and the journal must read the
    // same. A repeated number lists one probe twice.
    for (int i : c.listed)
        player->InitializeObjects.emplace_back(probes[static_cast<std::size_t>(i)]);
    player->InitializeObjects.emplace_back(player);  // listing itself must not bind it forever
    // Drops what building the scene logged, so the error checks below see only what Initialize
    // reports.
    s.t.log.Clear();

    Zorvan::VehicleController* vehicle = c.target == Bound::Car       ? car
                                         : c.target == Bound::Trailer ? trailer
                                                                      : nullptr;
    const bool ok = player->Initialize(vehicle);

    EXPECT_EQ(s.journal, c.journal);
    EXPECT_EQ(ok, vehicle != nullptr);
    EXPECT_EQ(player->IsInitialized(), ok);
    EXPECT_EQ(player->Vehicle(), vehicle);
    // A trailer is a vehicle but no car: Vehicle() returns it while Car() stays null, and binding
    // still counts as successful.
    EXPECT_EQ(player->Car(), c.target == Bound::Car ? car : nullptr);
    EXPECT_EQ(root.IsPendingDestroy(), !ok);
    if (ok) {
        EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
    } else {
        EXPECT_EQ(s.t.Errors(), std::vector<std::string>{"Error initialize player: Car is null"});
        // Destruction is deferred. Initialize only marks the root, and the probes, being on its
        // children, disappear with it once frames run.
        s.Frames();
        EXPECT_EQ(s.t.host.FindComponent<SeatProbe>(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PlayerControllerScene,
    ::testing::Values(BindCase{"InListOrder", {2, 0, 1}, Bound::Car, {"c", "a", "b"}},
                      BindCase{"TwiceWhenListedTwice", {0, 1, 0}, Bound::Car, {"a", "b", "a"}},
                      BindCase{"EmptyListBindsOnlyItself", {}, Bound::Car, {}},
                      BindCase{"ATrailerBindsWithoutACar", {1}, Bound::Trailer, {"b"}},
                      BindCase{"NothingDestroysThePlayerObject", {0, 1}, Bound::Nothing, {}}),
    CaseName());

// A player object placed by hand binds itself to its TargetVehicle when it starts, and finds the
// scene's game controller.
TEST(PlayerControllerStartScene, BindsToTheTargetVehicleAtStart) {
    GameScene s;
    Zorvan::CarController* car = s.AddCar("Sedan", "sedan");
    host::Node& root = s.t.host.CreateNode("Player");
    auto* player = root.AddComponent<Zorvan::PlayerController>();
    auto* probe = s.t.host.CreateNode("probe", &root).AddComponent<SeatProbe>();
    probe->label = "probe";
    probe->journal = &s.journal;
    player->InitializeObjects.emplace_back(probe);
    player->TargetVehicle = car;
    EXPECT_EQ(player->GameController(), nullptr);
    Zorvan::GameController* gc = s.AddController();
    gc->SetPlayerCar1(car);
    gc->SetPlayer1(player);  // the controller keeps the hand-placed player: it drives this car already
    // Setting TargetVehicle and handing the player to the controller binds nothing yet; that waits
    // for the frames below.
    EXPECT_FALSE(player->IsInitialized());

    s.Frames();

    EXPECT_EQ(player->GameController(), gc);
    EXPECT_EQ(player->Car(), car);
    EXPECT_TRUE(player->IsInitialized());
    EXPECT_EQ(gc->Player1(), player);
    EXPECT_FALSE(root.IsPendingDestroy());
    // The listed probe has become the car's control, so the automatic path went through the list
    // too.
    EXPECT_EQ(car->CarControl(), probe);
}

}  // namespace
}  // namespace game_test
