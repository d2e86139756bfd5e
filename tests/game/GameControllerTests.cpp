/*
 * Runs the controller in a scene with real physics and checks its start, car change, repair, time
 * scale and keys. Cars, where a test has them, are created before the controller, whose first
 * frame picks the player's car, records a template per vehicle and binds a player object. A test
 * then calls a command or presses a key and compares cars, player object and build counts. Car
 * change and repair replace objects, and a replaced node is only marked for destruction until a
 * later frame, so pointers are checked right after the command and component totals after another
 * frame.
 */
#include "game/GameController.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/GameScene.h"
#include "host/core/Screen.h"
#include "host/ui/UiText.h"

namespace game_test {
namespace {

using Zorvan::CarController;
using Zorvan::GameController;

// Unwraps the references into plain pointers, so that a whole list is compared in order at once.
// Nothing is filtered out: an entry left over makes the lists differ.
std::vector<CarController*> Cars(const GameController& gc) {
    std::vector<CarController*> out;
    for (const auto& car : gc.AllCars)
        out.push_back(car.Get());
    return out;
}

// Holds cars and other vehicles alike, as pointers to their common base.
std::vector<Zorvan::VehicleController*> Vehicles(const GameController& gc) {
    std::vector<Zorvan::VehicleController*> out;
    for (const auto& vehicle : gc.AllVehicles)
        out.push_back(vehicle.Get());
    return out;
}

// ---- Start ----

TEST(GameControllerScene, StartPicksTheFirstCarRecordsTemplatesAndBindsAPlayer) {
    GameScene s;
    CarController* sedan = s.AddCar("Sedan", "sedan");
    CarController* hatch = s.AddCar("Hatch", "hatch");
    CarController* custom = s.AddCar("Custom", "custom");
    auto* trailer = BuildTrailer(s.t.host)->GetComponent<Zorvan::VehicleController>();
    GameController* gc = s.AddController();
    auto* label = s.t.host.CreateNode("TimeScale").AddComponent<host::UiText>();
    // The label starts out active and is assigned before the first frame; the start has to hide it
    // because the time scale is 1.
    gc->TimeScaleText = label;

    s.Frames(2);

    EXPECT_EQ(gc->PlayerCar1(), sedan);
    EXPECT_EQ(Cars(*gc), (std::vector<CarController*>{sedan, hatch, custom}));
    ASSERT_EQ(Vehicles(*gc), (std::vector<Zorvan::VehicleController*>{sedan, hatch, custom, trailer}));
    // The entries below are read by index, so a wrong size must end the test here. They run
    // parallel to AllVehicles, with the trailer at index 3.
    ASSERT_EQ(gc->VehicleTemplates.size(), 4u);
    EXPECT_EQ(gc->VehicleTemplates[0].Template.Key(), "sedan");
    EXPECT_EQ(gc->VehicleTemplates[1].Template.Key(), "hatch");
    EXPECT_TRUE(gc->VehicleTemplates[2].Template.Empty());  // no template named "custom"
    // The fallback is the scene's first vehicle, here the sedan, and not the custom car the entry
    // belongs to.
    EXPECT_EQ(gc->VehicleTemplates[2].SceneVehicle.Get(), sedan);
    EXPECT_EQ(gc->VehicleTemplates[3].Template.Key(), "trailer");

    Zorvan::PlayerController* player = GameScene::PlayerOf(*gc);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetNode().Name(), "PlayerController_Sedan");
    EXPECT_EQ(player->Car(), sedan);
    // A single pair of entries means that the player object was bound exactly once, in the order
    // of its InitializeObjects.
    EXPECT_EQ(s.journal, (std::vector<std::string>{"input", "camera"}));
    EXPECT_TRUE(s.t.log.Contains(host::LogLevel::Info, "Player for Sedan is initialized"));
    EXPECT_EQ(s.resources->builds["player"], 1);
    EXPECT_TRUE(GameScene::Listening(*sedan));
    EXPECT_FALSE(label->GetNode().ActiveSelf());
    EXPECT_EQ(s.t.host.Statics<host::Screen>().GetSleepTimeout(), host::SleepTimeout::NeverSleep);
    // Reading the templates' names left nothing behind.
    EXPECT_EQ(s.t.host.FindComponents<Zorvan::VehicleController>(true).size(), 4u);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

TEST(GameControllerScene, AMissingFirstAuthoredCarIsDroppedAndTheNextIsThePlayers) {
    GameScene s;
    CarController* first = s.AddCar("First", "sedan");
    CarController* gone = s.AddCar("Gone", "sedan");
    CarController* authored = s.AddCar("Authored", "hatch");
    s.t.host.Destroy(gone->GetNode());
    GameController* gc = s.AddController();
    // One entry was never filled, one points at a car already destroyed, and only the third can be
    // used.
    gc->AllCars = {nullptr, gone, authored};

    s.Frames();

    // Authored entries come first and cars found in the scene follow, so `first` ends up second
    // although it was created earliest.
    EXPECT_EQ(Cars(*gc), (std::vector<CarController*>{authored, first}));
    EXPECT_EQ(gc->PlayerCar1(), authored);
    EXPECT_EQ(gc->Player1()->GetNode().Name(), "PlayerController_Authored");
}

TEST(GameControllerScene, ASceneWithoutCarsGetsTheFirstCarOfTheSettingsAtTheFirstRespawnPoint) {
    GameScene s;
    const host::Quaternion facing = host::Quaternion::Euler(0, 90, 0);
    // The two points differ only in x, so a car near x = 5 shows that the first of them was taken.
    for (float x : {5.0f, -5.0f}) {
        host::Node& spawn = s.t.host.CreateNode("Spawn");
        spawn.SetTag("Respawn");
        spawn.SetPositionAndRotation({x, 1, 7}, facing);
    }
    GameController* gc = s.AddController();

    s.Frames();

    CarController* car = gc->PlayerCar1();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->VehicleName, "sedan");  // the trailer listed before it is no car
    EXPECT_EQ(gc->StartPositions.size(), 2u);
    EXPECT_EQ(Cars(*gc), std::vector<CarController*>{car});
    EXPECT_EQ(Vehicles(*gc), std::vector<Zorvan::VehicleController*>{car});
    ASSERT_EQ(gc->VehicleTemplates.size(), 1u);
    EXPECT_EQ(gc->VehicleTemplates[0].Template.Key(), "sedan");
    EXPECT_EQ(gc->Player1()->Car(), car);
    EXPECT_EQ(gc->Player1()->GetNode().Name(), "PlayerController_Sedan");
    // Only x and z are compared: the car is under gravity, so its height may already have changed
    // in the frame that ran.
    EXPECT_NEAR(car->GetNode().Position().x, 5, 1e-3f);
    EXPECT_NEAR(car->GetNode().Position().z, 7, 1e-3f);
    EXPECT_TRUE(host::Approximately(car->GetNode().Rotation(), facing, 0.5f));
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// Invalid content: one line says why, no player object is made, and the commands do nothing.
TEST(GameControllerScene, WithoutAnyCarToCreateStartSaysSoOnceAndCommandsDoNothing) {
    GameScene s;
    // The list is not empty, but its one vehicle is no car, so the search through it must come to
    // an end without a result.
    s.Settings().GameSettings.AvailableVehicles = {"trailer"};
    GameController* gc = s.AddController();

    s.Frames();
    // The command is given once by call and once by key. The error list is compared after both, so
    // neither may add a second line.
    gc->SetNextCar();
    s.Press(host::KeyCode::N);

    EXPECT_EQ(gc->PlayerCar1(), nullptr);
    EXPECT_EQ(gc->Player1(), nullptr);
    // Indexing the map with a key it lacks inserts a 0, so a template that was never built
    // compares equal to 0.
    EXPECT_EQ(s.resources->builds["player"], 0);
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{
                                "GameController: the scene has no car and the settings list none to create"});
}

// ---- Next car ----

TEST(GameControllerScene, NextCarWrapsAndEachChangeMakesAFreshPlayerObject) {
    GameScene s;
    // The cars stand 6 apart along x so that the physics does not push them into each other.
    CarController* sedan = s.AddCar("Sedan", "sedan", {0, 0.5f, 0});
    CarController* hatch = s.AddCar("Hatch", "hatch", {6, 0.5f, 0});
    CarController* custom = s.AddCar("Custom", "custom", {12, 0.5f, 0});
    auto* ai = sedan->GetNode().AddComponent<OwnDriver>();
    // The driver is in place before the controller starts, so there is something to hand the car
    // back to when the player leaves it.
    sedan->SetCarControl(ai);
    GameController* gc = s.AddController();
    s.Frames();
    ASSERT_EQ(gc->PlayerCar1(), sedan);
    EXPECT_NE(sedan->CarControl(), ai);  // the player took over

    struct Step {
        CarController* next;
        const char* name;
    };
    CarController* previous = sedan;
    // The third step goes from the last car back to the first, which is the wrap.
    for (const Step& step : {Step{hatch, "Hatch"}, Step{custom, "Custom"}, Step{sedan, "Sedan"}}) {
        SCOPED_TRACE(step.name);
        // Kept to compare with the new player object. It can still be read after the change, since
        // its node is only pending destruction until the frame at the end of the step.
        Zorvan::InitializePlayer* old = gc->Player1();
        gc->SetNextCar();
        EXPECT_EQ(gc->PlayerCar1(), step.next);
        ASSERT_NE(gc->Player1(), nullptr);
        EXPECT_NE(gc->Player1(), old);
        EXPECT_TRUE(old->GetNode().IsPendingDestroy());
        EXPECT_EQ(gc->Player1()->GetNode().Name(), std::string("PlayerController_") + step.name);
        EXPECT_EQ(gc->Player1()->Car(), step.next);
        EXPECT_TRUE(s.t.log.Contains(host::LogLevel::Info,
                                     std::string("Player for ") + step.name + " is initialized"));
        // The listener moves along with the player: the new car has it enabled and the car just
        // left does not.
        EXPECT_TRUE(GameScene::Listening(*step.next));
        EXPECT_FALSE(GameScene::Listening(*previous));
        // The car left goes back to its own driver, or to none.
        EXPECT_EQ(previous->CarControl(),
                  previous == sedan ? static_cast<Zorvan::ICarControl*>(ai) : nullptr);
        s.Frames();
        previous = step.next;
    }
    // One player object from the start and one for each of the three changes; only the last is
    // still alive.
    EXPECT_EQ(s.resources->builds["player"], 4);
    EXPECT_EQ(s.t.host.FindComponents<Zorvan::PlayerController>().size(), 1u);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

TEST(GameControllerScene, NextCarWithOneCarKeepsThePlayerObject) {
    GameScene s;
    CarController* sedan = s.AddCar("Sedan", "sedan");
    GameController* gc = s.AddController();
    s.Frames();
    Zorvan::InitializePlayer* player = gc->Player1();

    // With a single car the next one is the same car again, so there is nothing to replace.
    gc->SetNextCar();
    s.Frames();

    EXPECT_EQ(gc->PlayerCar1(), sedan);
    EXPECT_EQ(gc->Player1(), player);
    EXPECT_FALSE(player->GetNode().IsPendingDestroy());
    // The second pair shows that the existing player object was bound again, while the build count
    // stays at 1.
    EXPECT_EQ(s.journal, (std::vector<std::string>{"input", "camera", "input", "camera"}));
    EXPECT_EQ(s.resources->builds["player"], 1);
    EXPECT_TRUE(GameScene::Listening(*sedan));
}

// ---- Repair ----

struct RepairCase {
    std::string name;
    host::Vector3 euler;  // the car's pose before it settles
    friend void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }
};

class GameControllerRepairScene : public ::testing::TestWithParam<RepairCase> {};

TEST_P(GameControllerRepairScene, RebuildsTheCarWhereItIsLiftedByTwoWithItsWholeRotation) {
    GameScene s;
    // Created first, so it would be the default choice. The car chosen below must win over it, and
    // the repair must leave the hatch alone.
    CarController* hatch = s.AddCar("Hatch", "hatch", {-6, 0.5f, 0});
    // Only the roll tells the poses apart: it is 180 in one case and 0 in the other.
    const bool upsideDown = GetParam().euler.z > 90;
    // A car on its roof has its upper body below its origin, so it starts at 1.2 instead of 0.5 to
    // keep clear of the ground.
    CarController* old = s.AddCar("Sedan", "sedan", {3, upsideDown ? 1.2f : 0.5f, -4},
                                  host::Quaternion::Euler(GetParam().euler));
    GameController* gc = s.AddController();
    gc->SetPlayerCar1(old);  // already chosen: it stays
    // The car settles for 30 frames, so the pose to be kept is the one physics gave it and not the
    // one it was created with.
    s.Frames(30);
    ASSERT_EQ(gc->PlayerCar1(), old);
    Zorvan::InitializePlayer* oldPlayer = gc->Player1();
    // Copied before the repair, because the old car is given up by it.
    const host::Vector3 position = old->GetNode().Position();
    const host::Quaternion rotation = old->GetNode().Rotation();
    // Reading the template's name at the start already built an instance, so the repair is
    // measured against this count and not against 0.
    const int built = s.resources->builds["sedan"];

    gc->TryResetCar();

    CarController* fresh = gc->PlayerCar1();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_TRUE(old->GetNode().IsPendingDestroy());
    EXPECT_EQ(s.resources->builds["sedan"], built + 1);
    // No frame has run since the repair, so the new car has not begun to fall and the lift of 2
    // can be checked closely.
    EXPECT_TRUE(host::Approximately(fresh->GetNode().Position(), position + host::Vector3{0, 2, 0}, 1e-4f));
    EXPECT_TRUE(host::Approximately(fresh->GetNode().Rotation(), rotation, 0.01f));
    // A repair does not turn the car upright. A roll of 180 points its up axis to about y = -1,
    // below the limit of -0.9; the upright car stays above it, so both cases are decided by one
    // comparison.
    EXPECT_EQ(fresh->GetNode().Up().y < -0.9f, upsideDown);
    // The old car must be gone from both lists at once, not just after its node is destroyed.
    EXPECT_EQ(Vehicles(*gc), (std::vector<Zorvan::VehicleController*>{hatch, fresh}));
    EXPECT_EQ(Cars(*gc), (std::vector<CarController*>{hatch, fresh}));
    ASSERT_NE(gc->Player1(), nullptr);
    EXPECT_NE(gc->Player1(), oldPlayer);
    EXPECT_EQ(gc->Player1()->Car(), fresh);
    EXPECT_TRUE(GameScene::Listening(*fresh));

    s.Frames();
    // After a frame the old car has really gone, which leaves the hatch and the new one.
    EXPECT_EQ(s.t.host.FindComponents<CarController>().size(), 2u);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

INSTANTIATE_TEST_SUITE_P(Poses, GameControllerRepairScene,
                         ::testing::Values(RepairCase{"Upright", {0, 30, 0}},
                                           RepairCase{"UpsideDown", {0, 45, 180}}),
                         CaseName());

// A vehicle whose name no template has is copied from the scene's first vehicle; that is the car
// itself here, so the copy stands in again once the original is gone.
TEST(GameControllerScene, RepairCopiesTheSceneVehicleWhenNoTemplateMatchesAgainAndAgain) {
    GameScene s;
    CarController* custom = s.AddCar("Custom", "custom", {2, 0.5f, 2});
    GameController* gc = s.AddController();
    s.Frames(5);
    ASSERT_EQ(gc->VehicleTemplates[0].SceneVehicle.Get(), custom);

    for (int repair = 0; repair < 2; ++repair) {
        SCOPED_TRACE(repair);
        CarController* old = gc->PlayerCar1();
        const host::Vector3 position = old->GetNode().Position();
        gc->TryResetCar();
        CarController* copy = gc->PlayerCar1();
        ASSERT_NE(copy, old);
        EXPECT_EQ(copy->VehicleName, "custom");
        // The wheels have to come along with the copy, or the repaired car could not drive.
        EXPECT_EQ(copy->Wheels.size(), 4u);
        EXPECT_TRUE(
            host::Approximately(copy->GetNode().Position(), position + host::Vector3{0, 2, 0}, 1e-4f));
        EXPECT_EQ(gc->Player1()->Car(), copy);
        // These frames remove the old car and let the copy drop from its lift, so the next pass
        // starts from a new position.
        s.Frames(5);
    }
    EXPECT_EQ(s.t.host.FindComponents<CarController>().size(), 1u);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

// ---- Time scale ----

struct TimeScaleCase {
    std::string name;
    // The scale set before the deltas, which are then applied one after the other.
    float start;
    std::vector<float> deltas;
    float scale;
    bool shown;
    // The label's text is expected even while the label is hidden, as in the last case.
    std::string text;
    friend void PrintTo(const TimeScaleCase& c, std::ostream* os) { *os << c.name; }
};

class GameControllerTimeScaleScene : public ::testing::TestWithParam<TimeScaleCase> {};

TEST_P(GameControllerTimeScaleScene, ClampsAndTheLabelShowsItWhileItIsNotOne) {
    const TimeScaleCase& c = GetParam();
    GameScene s;
    // No frame is run, so the clamping and the label must both be done inside ChangeTimeScale, and
    // the lack of a car does not matter.
    GameController* gc = s.AddController();
    auto* label = s.t.host.CreateNode("TimeScale").AddComponent<host::UiText>();
    gc->TimeScaleText = label;
    s.t.host.GetTime().SetTimeScale(c.start);

    for (float delta : c.deltas)
        gc->ChangeTimeScale(delta);

    EXPECT_FLOAT_EQ(s.t.host.GetTime().TimeScale(), c.scale);
    EXPECT_EQ(label->GetNode().ActiveSelf(), c.shown);
    EXPECT_EQ(label->Text, c.text);
}

// In the first case 1.9 + 0.1 gives 2 and the next step to 2.1 is held at 2. In the second 0.1 -
// 0.1 would be 0 and is held at 0.1, so time never stops. The last goes from 1 to 1.1 and back,
// and must print "1" with no rounding digits.
INSTANTIATE_TEST_SUITE_P(
    Steps, GameControllerTimeScaleScene,
    ::testing::Values(TimeScaleCase{"TwoIsTheTop", 1.9f, {0.1f, 0.1f}, 2, true, "Time scale: 2"},
                      TimeScaleCase{"ATenthIsTheBottom", 0.1f, {-0.1f}, 0.1f, true, "Time scale: 0.1"},
                      TimeScaleCase{"OneStepUp", 1, {0.1f}, 1.1f, true, "Time scale: 1.1"},
                      TimeScaleCase{"BackToOneHidesTheLabel", 1, {0.1f, -0.1f}, 1, false, "Time scale: 1"}),
    CaseName());

// ---- Keys ----

enum class Effect { Repair, NextCar, Faster, Slower };

struct KeyCase {
    std::string name;
    host::KeyCode key;
    Effect effect;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class GameControllerKeyScene : public ::testing::TestWithParam<KeyCase> {};

TEST_P(GameControllerKeyScene, AKeyPressServesItsCommandOnce) {
    const KeyCase& c = GetParam();
    GameScene s;
    CarController* sedan = s.AddCar("Sedan", "sedan");
    CarController* hatch = s.AddCar("Hatch", "hatch", {6, 0.5f, 0});
    GameController* gc = s.AddController();
    s.Frames();

    // The key is never released, so the second frame sees it held and not pressed anew.
    s.input->SetKey(c.key, true);
    s.Frames(2);  // held: only the first frame counts

    const float scale = s.t.host.GetTime().TimeScale();
    switch (c.effect) {
        case Effect::Repair:
            EXPECT_NE(gc->PlayerCar1(), sedan);
            EXPECT_EQ(gc->PlayerCar1()->VehicleName, "sedan");
            EXPECT_EQ(s.resources->builds["sedan"], 2);  // its name read once, one repair
            break;
        case Effect::NextCar:
            // With two cars, a command served in both frames would have wrapped back to the sedan.
            EXPECT_EQ(gc->PlayerCar1(), hatch);
            break;
        case Effect::Faster:
            // Serving the key in both frames would give 1.2 here, and 0.8 for the slower case.
            EXPECT_FLOAT_EQ(scale, 1.1f);
            break;
        case Effect::Slower:
            EXPECT_FLOAT_EQ(scale, 0.9f);
            break;
    }
    // Repair and car change must leave the time scale exactly at 1.
    if (c.effect != Effect::Faster && c.effect != Effect::Slower) {
        EXPECT_EQ(scale, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GameControllerKeyScene,
    ::testing::Values(KeyCase{"F2Repairs", host::KeyCode::F2, Effect::Repair},
                      KeyCase{"NSwitchesCar", host::KeyCode::N, Effect::NextCar},
                      KeyCase{"KeypadPlusSpeedsUp", host::KeyCode::KeypadPlus, Effect::Faster},
                      KeyCase{"KeypadMinusSlowsDown", host::KeyCode::KeypadMinus, Effect::Slower}),
    CaseName());

// F3 reloads the scene by its place in the list; the time scale survives the reload.
TEST(GameControllerScene, F3ReloadsTheSceneAndKeepsTheTimeScale) {
    GameScene s;
    int built = 0;
    // The builder runs on every load, so `built` counts the loads. "drive" is second in the list,
    // hence the build index 1 expected below.
    s.t.host.SetSceneSource({"menu", "drive"}, [&](host::Host& h, std::string_view) {
        ++built;
        // The loaded scene brings its own ground detection and plane, so its car has something to
        // stand on.
        auto* ground = h.CreateNode("GroundDetection").AddComponent<Zorvan::GroundDetection>();
        ground->DefaultGroundConfig.WheelStiffness = 1;
        h.CreateNode("Ground").AddComponent<host::PlaneCollider>();
        BuildCar(h, "Sedan", "sedan");
        h.CreateNode("GameController").AddComponent<GameController>();
        return true;
    });
    ASSERT_TRUE(s.t.host.LoadSceneNow("drive"));
    s.Frames();
    GameController* first = GameController::Instance();
    ASSERT_NE(first, nullptr);
    // The id is copied because the reload destroys this controller. A new one could be given the
    // same address, so comparing pointers would prove nothing.
    const std::uint64_t firstId = first->InstanceId();
    first->ChangeTimeScale(0.1f);

    s.Press(host::KeyCode::F3);
    // A further frame, so that the reloaded scene's controller has made its player before it is
    // examined.
    s.Frames();

    // The first load and one reload: F3 must not load the scene twice.
    EXPECT_EQ(built, 2);
    EXPECT_EQ(s.t.host.ActiveScene().BuildIndex(), 1);
    GameController* second = GameController::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->InstanceId(), firstId);
    EXPECT_EQ(second->Player1()->GetNode().Name(), "PlayerController_Sedan");
    EXPECT_FLOAT_EQ(s.t.host.GetTime().TimeScale(), 1.1f);
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

}  // namespace
}  // namespace game_test
