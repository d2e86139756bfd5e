// The camera on a car whose state the test dictates (no physics world): view targets, manual
// orbit, presets and the stored index, speed effects, failures.

#include "camera/CameraController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraRig.h"
#include "camera/RegisterCameraComponents.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/math/Quaternion.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/ui/UiButton.h"
#include "input/UserInput.h"
#include "input/touch/MobileUI.h"

namespace camera_test {
namespace {

using host::Quaternion;
using host::Vector3;
using test::CarFixture;
using test::CaseName;
using test::TestCar;
using Zorvan::CameraController;

// Puts the camera on a car whose speed, velocity and slide are dictated, and compares its angles,
// node positions and stored preset index with worked values. CameraWorld builds the car, then the
// rig bound to it; a test dictates a state, runs frames of 0.02 s and reads the controller's
// targets or the rig's nodes. Targets can jump within a frame while the nodes ease after them, so
// checks on nodes mostly follow seconds of frames. Stored indices and extra components have to be
// in place before the first frame.
constexpr int Second = 50;  // frames, one physics step each

// A car in a host without physics and the camera bound to it.
struct CameraWorld {
    explicit CameraWorld(std::vector<AuthoredPreset> presets = {NearChase()}, test::CarSpec car = {},
                         std::function<void(CameraController&)> configure = {}) {
        c = s.BuildCar(car);
        rig = BuildRig(s.t.host, {std::move(presets), c.car, std::move(configure)});
    }
    // Declared before c and rig, which point into its host, so that it is destroyed after them.
    CarFixture s{false};
    TestCar c;
    Rig rig;

    CameraController& Camera() const { return *rig.controller; }
    host::Prefs& Prefs() { return s.t.host.GetPrefs(); }
    void Frames(int n) { s.Steps(n); }
    // The player's input as the car's driver, switched off so the test writes its drag state.
    Zorvan::UserInput& TakeOverWithInput() {
        host::Host::AwakeBatch batch(s.t.host);
        auto* input = s.t.host.CreateNode("Input").AddComponent<Zorvan::UserInput>();
        input->SetEnabled(false);
        c.car->SetCarControl(input);
        return *input;
    }
};

struct TargetCase {
    std::string name;
    friend void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }
    AuthoredPreset preset;
    DictatedState state;
    float seatX = 0;  // 0: no seat node
    // Degrees. Reversing with the seat at x = 0.4 expects -180 and at -0.4 expects +180: the same
    // direction, but the head turns round the other way.
    float expectedYaw;
};

class CameraControllerViewTarget : public ::testing::TestWithParam<TargetCase> {};

// One frame of automatic following from a yaw of 33 and a pitch of 12.
TEST_P(CameraControllerViewTarget, FollowsTheSlideAndTheGear) {
    const TargetCase& k = GetParam();
    test::CarSpec car;
    if (k.seatX != 0) car.configure = WithSeat(k.seatX);
    CameraWorld w({k.preset}, car);
    Dictate(w.c, k.state);
    w.Frames(1);
    // Neither value is one the follow would work out for these states, so a target left alone
    // shows up. Only the creeping car keeps the 33; the pitch goes back to 0 in every case.
    w.Camera().TargetHorizontalRotation = 33;
    w.Camera().TargetVerticalRotation = 12;
    w.Frames(1);
    EXPECT_NEAR(w.Camera().TargetHorizontalRotation, k.expectedYaw, 1e-4f);
    EXPECT_EQ(w.Camera().TargetVerticalRotation, 0);
    EXPECT_FALSE(w.Camera().CameraWasRotatedManually());
}

// The velocity is the same for every angle, about 9.9 long, so the expected yaws differ through
// the angle alone.
DictatedState Sliding(float angle) {
    return Moving(10, {7, 0, 7}, angle);
}
DictatedState Reversing() {
    return Moving(5, {0, 0, -5}, 180, true, -1);
}

// Up to 90 degrees the view turns by half the slide, beyond that by a growing share: 45 x 0.5 =
// 22.5, 135 x 0.75 = 101.25, 180 x 1 = 180. A standing or airborne car gives 0 even with a slide
// angle of 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraControllerViewTarget,
    ::testing::Values(TargetCase{"Standing", NearChase(), Moving(0, {}, 45), 0, 0},
                      TargetCase{"BarelyMovingBody", NearChase(), Moving(3, {0.3f, 0, 0}), 0, 0},
                      TargetCase{"Slide45", NearChase(), Sliding(45), 0, 22.5f},
                      TargetCase{"Slide135", NearChase(), Sliding(135), 0, 101.25f},
                      TargetCase{"Slide180", NearChase(), Sliding(180), 0, 180},
                      TargetCase{"SlideMinus45", NearChase(), Sliding(-45), 0, -22.5f},
                      TargetCase{"SlideMinus135", NearChase(), Sliding(-135), 0, -101.25f},
                      TargetCase{"Airborne", NearChase(), Moving(10, {7, 0, 7}, 45, false), 0, 0},
                      TargetCase{"CreepingKeepsTheView", NearChase(), Moving(0.5f, {0.5f, 0, 0}, 45), 0, 33},
                      TargetCase{"ReverseChase", NearChase(), Reversing(), 0, 180},
                      TargetCase{"ReverseSeatOnTheRight", SeatView(), Reversing(), 0.4f, -180},
                      TargetCase{"ReverseSeatOnTheLeft", SeatView(), Reversing(), -0.4f, 180}),
    CaseName());

TEST(CameraController, SeatViewLooksBackToItsLimitAndLeansAside) {
    CameraWorld w({SeatView()}, {.configure = WithSeat(0.4f)});
    Dictate(w.c, Reversing());
    w.Frames(4 * Second);
    const float limit = w.Camera().ActivePreset()->LookingBackLimitAngle;
    // The target keeps the full half turn. The limit is applied on the way to
    // LimitedHorizontalRotation, and that is the angle the yaw node takes.
    EXPECT_EQ(w.Camera().TargetHorizontalRotation, -180);
    EXPECT_NEAR(w.Camera().LimitedHorizontalRotation, -limit, 0.01f);
    EXPECT_NEAR(host::Angle(w.rig.yaw->LocalRotation(), Quaternion::AngleAxis(-limit, Vector3::Up())), 0,
                0.05f);
    // The head leans to the side away from the seat, which is at x = +0.4.
    EXPECT_NEAR(w.rig.yaw->LocalPosition().x, -0.15f, 1e-4f);
    EXPECT_NEAR(Distance(w.rig.pivot->Position(), w.c.car->FirstPersonCameraPos->Position()), 0, 1e-5f)
        << "the pivot sits on the seat";

    // Going forward again, the head comes round and back to the centre.
    Dictate(w.c, Moving(10, {0, 0, 10}));
    w.Frames(4 * Second);
    EXPECT_NEAR(w.Camera().LimitedHorizontalRotation, 0, 0.01f);
    EXPECT_NEAR(w.rig.yaw->LocalPosition().x, 0, 1e-4f);
}

// Manual drag, hold for DellayAfterMouseMove, then automatic again; the pitch stays in its range.
TEST(CameraController, HoldsAHandOrbitedViewForTheDelayThenReturns) {
    CameraWorld w;
    Dictate(w.c, {});
    Zorvan::UserInput& input = w.TakeOverWithInput();
    w.Frames(1);
    CameraController& cam = w.Camera();
    ASSERT_EQ(cam.UserControl.Get(), &input);

    input.ManualCameraRotation = true;
    input.ViewDelta = {10, 5};
    // Each frame adds the drag to the yaw and takes it off the pitch: 3 x 10 = 30 and 3 x -5 =
    // -15.
    w.Frames(3);
    EXPECT_FLOAT_EQ(cam.TargetHorizontalRotation, 30);
    EXPECT_FLOAT_EQ(cam.TargetVerticalRotation, -15) << "lowest pitch";
    // Unclamped this would give -15 + 100 = 85.
    input.ViewDelta = {0, -100};
    w.Frames(1);
    EXPECT_FLOAT_EQ(cam.TargetVerticalRotation, 40) << "highest pitch";

    input.ManualCameraRotation = false;
    // 245 frames, 4.9 s: just inside the delay, so targets and nodes must still stand where the
    // drag left them.
    w.Frames(Second * 49 / 10);
    EXPECT_TRUE(cam.CameraWasRotatedManually());
    EXPECT_FLOAT_EQ(cam.TargetHorizontalRotation, 30);
    EXPECT_FLOAT_EQ(cam.TargetVerticalRotation, 40);
    EXPECT_NEAR(host::Angle(w.rig.yaw->LocalRotation(), Quaternion::Identity()), 30, 0.01f);
    EXPECT_NEAR(host::Angle(w.rig.pitch->LocalRotation(), Quaternion::Identity()), 40, 0.01f);

    // A drag while holding carries on from the held angles.
    input.ManualCameraRotation = true;
    input.ViewDelta = {10, 0};
    w.Frames(1);
    EXPECT_FLOAT_EQ(cam.TargetHorizontalRotation, 40);
    EXPECT_FLOAT_EQ(cam.TargetVerticalRotation, 40);
    input.ManualCameraRotation = false;
    w.Frames(Second * 49 / 10);
    EXPECT_FLOAT_EQ(cam.TargetHorizontalRotation, 40) << "the delay restarted with the drag";
    // Ten more frames bring the wait to 5.1 s, past the delay. Both targets drop to 0 at once,
    // while the yaw node needs the seconds below to ease back.
    w.Frames(Second / 5);
    EXPECT_FALSE(cam.CameraWasRotatedManually());
    EXPECT_EQ(cam.TargetHorizontalRotation, 0);
    EXPECT_EQ(cam.TargetVerticalRotation, 0);
    w.Frames(3 * Second);
    EXPECT_LT(host::Angle(w.rig.yaw->LocalRotation(), Quaternion::Identity()), 0.1f);

    // After the hold has run out a new drag starts from straight behind.
    input.ManualCameraRotation = true;
    // ViewDelta still holds {10, 0} from the last drag, so one frame gives 10. Carrying on from
    // the old view would give 50.
    w.Frames(1);
    EXPECT_FLOAT_EQ(cam.TargetHorizontalRotation, 10);
}

struct CycleCase {
    std::string name;
    friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
    bool seat;
    std::vector<int> indices;  // after each SetNextCamera
};

class CameraControllerCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(CameraControllerCycle, CyclesInListOrderAndStoresTheIndex) {
    const CycleCase& k = GetParam();
    test::CarSpec car;
    if (k.seat) car.configure = WithSeat(0.4f);
    CameraWorld w({NearChase(), SeatView(), FarChase()}, car);
    w.Frames(1);
    ASSERT_EQ(w.Camera().ActivePresetIndex, 0);
    for (int expected : k.indices) {
        // The new index is active and stored when the call returns; the checks come before the
        // next frame on purpose.
        w.Camera().SetNextCamera();
        EXPECT_EQ(w.Camera().ActivePresetIndex, expected);
        EXPECT_EQ(w.Camera().ActivePreset(), &w.Camera().CameraPresets[static_cast<std::size_t>(expected)]);
        // The default of -1 tells a missing key from a stored index 0.
        EXPECT_EQ(w.Prefs().GetInt("CameraIndex0", -1), expected);
        w.Frames(1);
    }
}

// Without a seat, index 1 is passed over in each round: 0 to 2, round to 0, and to 2 again.
INSTANTIATE_TEST_SUITE_P(Cases, CameraControllerCycle,
                         ::testing::Values(CycleCase{"WithSeat", true, {1, 2, 0, 1}},
                                           CycleCase{"WithoutSeatSkipsTheSeatView", false, {2, 0, 2}}),
                         CaseName());

struct StoredCase {
    std::string name;
    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
    int playerIndex;
    // Keys and values written to the prefs before the camera's first frame.
    std::vector<std::pair<std::string, int>> stored;
    int expectedIndex;
    Vector3 expectedView;  // the view node's local position once there
};

class CameraControllerStoredIndex : public ::testing::TestWithParam<StoredCase> {};

// Presets [near chase, seat, far chase] on a car without a seat.
TEST_P(CameraControllerStoredIndex, StartsOnTheStoredPreset) {
    const StoredCase& k = GetParam();
    CameraWorld w({NearChase(), SeatView(), FarChase()}, {},
                  [&](CameraController& cam) { cam.PlayerIndex = k.playerIndex; });
    // The rig exists already but no frame has run. The camera takes up its index in the first
    // frame, so values written here still count.
    for (const auto& [key, value] : k.stored)
        w.Prefs().SetInt(key, value);
    w.Frames(1);
    EXPECT_EQ(w.Camera().ActivePresetIndex, k.expectedIndex);
    // The index is right after one frame; the view gets 3 s to arrive at its pose.
    w.Frames(3 * Second);
    EXPECT_TRUE(host::Approximately(w.rig.view->LocalPosition(), k.expectedView, 1e-3f))
        << ::testing::PrintToString(w.rig.view->LocalPosition().z);
    EXPECT_TRUE(w.s.t.Errors().empty());
}

// The key ends in the player's index, so the second player ignores CameraIndex0. An index outside
// the list, 7 or -1, falls back to 0, while a valid one that names a seat view on a car without a
// seat moves on to the next usable preset, from 1 to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraControllerStoredIndex,
    ::testing::Values(StoredCase{"NothingStored", 0, {}, 0, {0, 2, -6}},
                      StoredCase{"Stored", 0, {{"CameraIndex0", 2}}, 2, {0, 3, -10}},
                      StoredCase{"PastTheEnd", 0, {{"CameraIndex0", 7}}, 0, {0, 2, -6}},
                      StoredCase{"Negative", 0, {{"CameraIndex0", -1}}, 0, {0, 2, -6}},
                      StoredCase{
                          "SecondPlayer", 1, {{"CameraIndex0", 0}, {"CameraIndex1", 2}}, 2, {0, 3, -10}},
                      StoredCase{"SeatOnACarWithout", 0, {{"CameraIndex0", 1}}, 2, {0, 3, -10}}),
    CaseName());

// Every preset a seat view and no seat on the car: the search gives up after one round.
TEST(CameraController, SeatOnlyPresetsOnACarWithoutASeatStopTheSearch) {
    CameraWorld w({SeatView(), SeatView(), SeatView()});
    w.Frames(1);
    CameraController& cam = w.Camera();
    // Trying 0, 1 and 2 ends on 2. From there SetNextCamera goes through 0, 1 and 2 and ends on 2
    // again, so the index looks unchanged.
    EXPECT_EQ(cam.ActivePresetIndex, 2);
    cam.SetNextCamera();
    EXPECT_EQ(cam.ActivePresetIndex, 2);
    w.Frames(Second);
    const Vector3 body = w.c.root->TransformPoint(w.c.car->Bounds.center);
    EXPECT_TRUE(host::Approximately(w.rig.pivot->Position(), body)) << "the view stays at the car's body";
    EXPECT_TRUE(w.s.t.Errors().empty());
}

TEST(CameraController, ChangeViewInputAndButtonCycleUntilTheCameraIsGone) {
    CameraWorld w({NearChase(), FarChase()});
    Zorvan::UserInput& input = w.TakeOverWithInput();
    // Input and panel are made before the first frame, so the camera can find both when it starts.
    host::Node& panel = w.s.t.host.CreateNode("MobileUI");
    auto* ui = panel.AddComponent<Zorvan::MobileUI>();
    ui->ChangeViewButton = w.s.t.host.CreateNode("ChangeView", &panel).AddComponent<host::UiButton>();
    w.Frames(1);

    input.OnChangeViewAction.SafeInvoke();
    EXPECT_EQ(w.Camera().ActivePresetIndex, 1);
    EXPECT_EQ(w.Prefs().GetInt("CameraIndex0"), 1);
    ui->ChangeViewButton->OnClick.SafeInvoke();
    EXPECT_EQ(w.Camera().ActivePresetIndex, 0) << "wrapped round";
    EXPECT_EQ(w.Prefs().GetInt("CameraIndex0", -1), 0);

    // Both events outlive the camera. Had one of its subscriptions survived, either call below
    // would store index 1 or work on a destroyed object.
    w.s.t.host.Destroy(*w.rig.pivot);
    w.Frames(1);
    input.OnChangeViewAction.SafeInvoke();
    ui->ChangeViewButton->OnClick.SafeInvoke();
    EXPECT_EQ(w.Prefs().GetInt("CameraIndex0", -1), 0);
}

TEST(CameraController, ResetSnapsTheViewBackUnlessItIsHandHeld) {
    CameraWorld w;
    Dictate(w.c, Sliding(60));
    Zorvan::UserInput& input = w.TakeOverWithInput();
    // A slide of 60 degrees aims at a yaw of 30; a second of easing brings the node past 20.
    w.Frames(Second);
    ASSERT_GT(host::Angle(w.rig.yaw->LocalRotation(), Quaternion::Identity()), 20);

    // No frame runs between the reset and the checks: target and node have to snap inside the
    // call, without easing.
    w.c.car->ResetVehicle();
    EXPECT_EQ(w.Camera().TargetHorizontalRotation, 0);
    EXPECT_EQ(w.rig.yaw->LocalRotation(), Quaternion::Identity());

    input.ManualCameraRotation = true;
    input.ViewDelta = {25, 0};
    // 50 frames of 25 degrees add up to 1250. The target is not wrapped to one turn, hence the
    // check against 1000 below.
    w.Frames(Second);
    input.ManualCameraRotation = false;
    const Quaternion held = w.rig.yaw->LocalRotation();
    // The drag is over but its hold has not run out, and that is enough for the reset to leave the
    // view alone.
    w.c.car->ResetVehicle();
    EXPECT_GT(w.Camera().TargetHorizontalRotation, 1000);
    EXPECT_EQ(w.rig.yaw->LocalRotation(), held);
}

// A longer vehicle (a coupled trailer) eases the camera out at ChangeCameraSpeed.
TEST(CameraController, SoftMoveEasesToThePoseForTheNewSize) {
    CameraWorld w;
    Dictate(w.c, {});
    w.Frames(1);
    CameraController& cam = w.Camera();
    ASSERT_TRUE(host::Approximately(w.rig.view->LocalPosition(), {0, 2, -6}));

    w.c.car->Size = 22.5f;                   // halfway to the large pose
    // The goal is now z = -13, 7 m behind the present -6. The move takes its first step inside
    // this call, so z is already -6.7 before any frame runs.
    w.c.car->OnConnectTrailer.SafeInvoke();  // what coupling raises
    EXPECT_TRUE(cam.SoftMoveRoutine);
    EXPECT_NEAR(w.rig.view->LocalPosition().z, -6 - 7 * 0.1f, 1e-5f)
        << "a tenth of the way in one 0.02 s step";
    // 25 more steps, each leaving nine tenths of the rest: 7 x 0.9^26 is about 0.45 m, so z is
    // near -12.55.
    w.Frames(Second / 2);
    const float halfSecond = w.rig.view->LocalPosition().z;
    EXPECT_GT(halfSecond, -13);
    EXPECT_LT(halfSecond, -12);
    w.Frames(4 * Second);
    EXPECT_FALSE(cam.SoftMoveRoutine);
    EXPECT_TRUE(host::Approximately(w.rig.view->LocalPosition(), {0, 4, -13}));
    EXPECT_NEAR(host::Angle(w.rig.view->LocalRotation(), Quaternion::Euler(15, 0, 0)), 0, 2e-3f);
    // The obstacle ray reaches past the camera by the distance it keeps from walls, so a wall
    // close behind the camera is found too. Here that is about 13.6 m plus DistanceToObstacle.
    EXPECT_NEAR(cam.RayDistance, Vector3(0, 4, -13).Magnitude() + cam.DistanceToObstacle, 1e-4f);

    // A reset part way snaps to the pose, and the move does not ease back from where it was.
    w.c.car->Size = 4;
    cam.SoftMoveCamera();
    w.Frames(5);
    w.c.car->ResetVehicle();
    EXPECT_TRUE(host::Approximately(w.rig.view->LocalPosition(), {0, 2, -6}));
    // One more frame would show a move that was still running.
    w.Frames(1);
    EXPECT_TRUE(host::Approximately(w.rig.view->LocalPosition(), {0, 2, -6}));
    EXPECT_FALSE(cam.SoftMoveRoutine);
}

// While a soft move runs it alone places the view (once per frame, after drawing): the follow step
// leaves the pose, g-force offset included, as the move's last step left it.
TEST(CameraController, FollowLeavesTheViewToASoftMove) {
    AuthoredPreset chase = NearChase();
    chase.preset.EnableGForceOffset = true;
    CameraWorld w({chase});
    Dictate(w.c, Moving(0));
    w.Frames(1);
    CameraController& cam = w.Camera();
    cam.CarSpeedDelta = 0.5f;  // decays by 1 % a step on a car at rest
    float atLateFrame = 0;
    // Samples the view late in the frame, when the follow step is done and the move has not yet
    // taken its next step.
    host::Subscription probe =
        w.s.t.host.LateFrame.Subscribe([&] { atLateFrame = w.rig.view->LocalPosition().z; });
    w.c.car->Size = 22.5f;
    cam.SoftMoveCamera();
    for (int i = 0; i < 10; ++i) {
        const float before = w.rig.view->LocalPosition().z;
        w.Frames(1);
        // Any write to the view by the follow step would show here as a difference from the end of
        // the last frame.
        EXPECT_EQ(atLateFrame, before) << i;
        // At the start the offset is 0.5 x 20 = 10 m, so leaving it out or applying it twice
        // misses by metres.
        EXPECT_NEAR(w.rig.view->LocalPosition().z, cam.LocalCameraPos.z - cam.CarSpeedDelta * 20, 1e-5f) << i;
    }
    // After ten frames about 2 m are still to go, so the whole loop ran during the move.
    EXPECT_TRUE(cam.SoftMoveRoutine);
}

struct EffectsCase {
    std::string name;
    friend void PrintTo(const EffectsCase& c, std::ostream* os) { *os << c.name; }
    DictatedState state;
    bool inBoost;
    float acceleration;
    float fov;
    float lead;  // m the pivot runs ahead of the car
};

class CameraControllerSpeedEffects : public ::testing::TestWithParam<EffectsCase> {};

TEST_P(CameraControllerSpeedEffects, FieldOfViewAndLeadFollowSpeedAndBoost) {
    const EffectsCase& k = GetParam();
    AuthoredPreset chase = NearChase();
    // The lead grows with speed up to this many metres.
    chase.preset.VelocityMultiplier = 2;
    CameraWorld w({chase});
    Dictate(w.c, k.state);
    w.c.car->InBoost = k.inBoost;
    w.c.car->CurrentAcceleration = k.acceleration;
    // 4 s, so that the eased field of view has settled.
    w.Frames(4 * Second);
    EXPECT_NEAR(w.rig.camera->FieldOfView, k.fov, 1e-3f);
    const Vector3 lead = w.rig.pivot->Position() - w.c.root->TransformPoint(w.c.car->Bounds.center);
    EXPECT_TRUE(host::Approximately(lead, {0, 0, k.lead}, 1e-5f)) << lead.z;
}

// The field of view is 60 + 0.3 x speed, so 75 at 50. Boost adds up to 15 more, scaled by the
// acceleration: 90 at full throttle, 82.5 at half. Speed counts up to 100, so at 200 the view
// stops at 90 and the lead at 2 m, where 50 gives 1 m.
INSTANTIATE_TEST_SUITE_P(Cases, CameraControllerSpeedEffects,
                         ::testing::Values(EffectsCase{"Rest", {}, false, 0, 60, 0},
                                           EffectsCase{"HalfSpeed", Moving(50), false, 1, 75, 1},
                                           EffectsCase{"FullBoost", Moving(50), true, 1, 90, 1},
                                           EffectsCase{"HalfThrottleBoost", Moving(50), true, 0.5f, 82.5f, 1},
                                           EffectsCase{"BeyondFullSpeed", Moving(200), false, 0, 90, 2}),
                         CaseName());

struct WindCase {
    float speed;
    float volume;
    float pitch;
};

TEST(CameraController, WindRisesWithSpeed) {
    // The source is added in the configure step, so the controller has it from its first frame.
    CameraWorld w({NearChase()}, {}, [](CameraController& cam) {
        auto* source = cam.GetNode().AddComponent<host::AudioSource>();
        // Off, so that a playing source can only have been started by the controller; looping
        // keeps it from stopping at the clip's end.
        source->PlayOnAwake = false;
        source->Loop = true;
        source->SetClip(std::make_shared<host::AudioClip>("wind", 1, 100, std::vector<float>(100, 0.1f)));
        cam.SpeedWindSource = source;
    });
    host::AudioSource& wind = *w.Camera().SpeedWindSource;
    bool started = false;
    // The order matters: silent speeds come first, to see that nothing starts, and 10 comes last,
    // to see that the source plays on at volume 0. Between 20 and 100 both values rise evenly: 60
    // is halfway, volume 0.5 and pitch 0.4 + 0.5 x 1.1 = 0.95. Above 100 they stay put.
    for (const WindCase& k : {WindCase{0, 0, 0.4f}, WindCase{20, 0, 0.4f}, WindCase{60, 0.5f, 0.95f},
                              WindCase{100, 1, 1.5f}, WindCase{150, 1, 1.5f}, WindCase{10, 0, 0.4f}}) {
        Dictate(w.c, Moving(k.speed));
        w.Frames(1);
        EXPECT_NEAR(wind.Volume, k.volume, 1e-5f) << k.speed;
        EXPECT_NEAR(wind.Pitch, k.pitch, 1e-5f) << k.speed;
        started = started || k.volume > 0;
        EXPECT_EQ(wind.IsPlaying(), started) << k.speed << ": starts when audible, never stopped";
    }
}

struct ShakeCase {
    std::string name;
    friend void PrintTo(const ShakeCase& c, std::ostream* os) { *os << c.name; }
    float speed;
    float reach;  // largest goal offset, m
};

class CameraControllerShake : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(CameraControllerShake, ShakeGoalsSpanTheRadiusScaledBySpeed) {
    const ShakeCase& k = GetParam();
    AuthoredPreset chase = NearChase();
    chase.preset.EnableShake = true;
    CameraWorld w({chase});
    Dictate(w.c, Moving(k.speed));
    float reachX = 0, reachY = 0;
    // 1000 frames, long enough for the goals to come within a tenth of the full reach on both
    // axes.
    for (int i = 0; i < 20 * Second; ++i) {
        w.Frames(1);
        const Vector3 goal = w.Camera().TargetShakeCameraPos;
        const Vector3 at = w.rig.shake->LocalPosition();
        reachX = std::max(reachX, std::abs(goal.x));
        reachY = std::max(reachY, std::abs(goal.y));
        // The node may never leave the square its goals are taken from, and it does not move along
        // z.
        ASSERT_LE(std::abs(at.x), k.reach + 1e-6f);
        ASSERT_LE(std::abs(at.y), k.reach + 1e-6f);
        ASSERT_EQ(at.z, 0);
    }
    EXPECT_GT(reachX, k.reach * 0.9f);
    EXPECT_GT(reachY, k.reach * 0.9f);
}

// The reach is full at 60 and no larger at 90. Half of it belongs to 37.5, not 30, so the scale
// does not start at a standstill; an even rise through these points would begin at 15.
INSTANTIATE_TEST_SUITE_P(Cases, CameraControllerShake,
                         ::testing::Values(ShakeCase{"Full", 60, 0.08f}, ShakeCase{"Faster", 90, 0.08f},
                                           ShakeCase{"Half", 37.5f, 0.04f}),
                         CaseName());

TEST(CameraController, ShakeSettlesHomeBelowItsSpeedOrWhenOff) {
    AuthoredPreset shaking = NearChase();
    shaking.preset.EnableShake = true;
    CameraWorld w({shaking, NearChase()});
    Dictate(w.c, Moving(0));
    w.Frames(1);
    w.rig.shake->SetLocalPosition({0.08f, 0, 0});
    // One step covers 0.02 m, from 0.08 to 0.06.
    w.Frames(1);
    EXPECT_NEAR(w.rig.shake->LocalPosition().x, 0.06f, 1e-6f) << "home at ShakeSpeed";
    // Five frames, where three are enough for the remaining 0.06 m; the node has to stop exactly
    // at home and not swing past it.
    w.Frames(Second / 10);
    EXPECT_EQ(w.rig.shake->LocalPosition(), Vector3());

    w.Camera().SetNextCamera();  // the preset without shake
    Dictate(w.c, Moving(60));
    // At 60 the shaking preset would be at full reach. Without shake the node goes home in a
    // single frame, although 0.05 m is more than one step of the easing above.
    w.rig.shake->SetLocalPosition({0.05f, 0.05f, 0});
    w.Frames(1);
    EXPECT_EQ(w.rig.shake->LocalPosition(), Vector3());
}

// Until a car is bound the camera stays where it is; binding later starts the follow.
TEST(CameraController, WaitsForACarBeforeFollowing) {
    CarFixture s(false);
    TestCar c = s.BuildCar({.position = {5, 0.5f, 5}, .configure = nullptr});
    // Built without a vehicle, so the controller runs frames with nothing to follow.
    Rig rig = BuildRig(s.t.host);
    rig.pivot->SetPosition({-3, 1, 2});
    s.Steps(10);
    EXPECT_EQ(rig.pivot->Position(), Vector3(-3, 1, 2));
    // Without a car the target point is the pivot's own place, which keeps the camera still.
    EXPECT_EQ(rig.controller->TargetPoint(), Vector3(-3, 1, 2));

    // Bound after frames have already run: the follow must not depend on having had a car at the
    // start.
    rig.controller->Initialize(c.car);
    s.Steps(2);
    EXPECT_TRUE(host::Approximately(rig.pivot->Position(), c.root->TransformPoint(c.car->Bounds.center)));
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

struct BrokenCase {
    std::string name;
    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(CameraController&)> configure;
    // The whole text is compared, and it must be the only error.
    std::string error;
};

class CameraControllerBroken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(CameraControllerBroken, LogsAndSwitchesOff) {
    const BrokenCase& k = GetParam();
    CarFixture s(false);
    TestCar c = s.BuildCar();
    // A car is bound, so the part that configure takes away is the only thing missing.
    Rig rig = BuildRig(s.t.host, {.vehicle = c.car, .configure = k.configure});
    const Vector3 start = rig.pivot->Position();
    s.Steps(5);
    // One entry after five frames: the failure is logged once, because the controller switches
    // itself off.
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{k.error});
    EXPECT_FALSE(rig.controller->Enabled());
    EXPECT_EQ(rig.pivot->Position(), start);
    // Both can still be called on a controller that is switched off, with no presets or no view
    // node; they pass by returning.
    rig.controller->SetNextCamera();
    rig.controller->SoftMoveCamera();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraControllerBroken,
    ::testing::Values(BrokenCase{"NoPresets", [](CameraController& cam) { cam.CameraPresets.clear(); },
                                 "[CameraPivot] CameraController without CameraPresets"},
                      BrokenCase{"NoViewNode",
                                 [](CameraController& cam) { cam.CameraViewTransform = nullptr; },
                                 "[CameraPivot] CameraController without its camera rig"}),
    CaseName());

TEST(RegisterCameraComponents, RegistersTheCameraComponents) {
    // A fresh registry, so the names can only come from the call below.
    host::ComponentRegistry registry;
    Zorvan::RegisterCameraComponents(registry);
    for (const char* name : {"CameraController", "LookAtTransform"})
        EXPECT_NE(registry.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace camera_test
