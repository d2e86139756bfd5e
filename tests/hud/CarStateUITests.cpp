/*
 * Checks a vehicle's on-screen display by writing values into a frozen car, running a few frames
 * and reading the display's texts, colours, needles and fills. Most tests build a scene, a car and
 * a display, then bind them with Initialize; settings on the display are written before that call
 * and live car values after it. Readings such as speed, revs and gear arrive with the next frame,
 * while part health reaches the icons through a subscription within the SetDamage call. Frames
 * last 0.02 s, which the expected blend and fade steps depend on.
 */
#include "hud/CarStateUI.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "foundation/DamageableObject.h"
#include "hud/HudScene.h"
#include "vehicle/Wheel.h"

namespace hud_test {
namespace {

using test::CaseName;
using test::TestCar;
using Zorvan::CarController;
using Zorvan::RpmState;

// With the default cut-off of 6800 rpm the medium band starts above 5300 and the high one above 6500.
struct RevCase {
    const char* name;
    float rpm;
    RpmState state;
    host::Color color;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RevCase; failure messages then show the case name instead of the raw bytes of the struct.
void PrintTo(const RevCase& c, std::ostream* os) {
    *os << c.name;
}

class RevStateTest : public ::testing::TestWithParam<RevCase> {};

// The display starts in the Low state without any colour transition, so its gear text is still
// white; the Idle case would never see kLowRpm without first passing through another state. The
// comparisons are exact because a finished transition leaves the target colour itself, not a sum
// of steps.
TEST_P(RevStateTest, ColourFollowsTheStrictThresholds) {
    const RevCase& c = GetParam();
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    // Start from the far end so every case changes state.
    car.car->EngineRPM = c.state == RpmState::High ? 0.0f : 6800.0f;
    s.Frames(8);
    car.car->EngineRPM = c.rpm;
    s.Frames(8);
    EXPECT_EQ(d->CurrentRpmState, c.state);
    EXPECT_EQ(d.gear->Color, c.color);
    EXPECT_EQ(d.gearCircle->Color, c.color);
    EXPECT_EQ(d.arrow->Color, c.color);
    EXPECT_FALSE(d->SetColorRoutine) << "the transition has ended";
}

// The thresholds lie 1500 and 300 rpm below the 6800 cut-off. Each is tested on the edge, where
// the lower state still holds, and half an rpm above it, where the next one begins.
INSTANTIATE_TEST_SUITE_P(Cases, RevStateTest,
                         ::testing::Values(RevCase{"Idle", 800, RpmState::Low, kLowRpm},
                                           RevCase{"AtMediumEdge", 5300, RpmState::Low, kLowRpm},
                                           RevCase{"AboveMediumEdge", 5300.5f, RpmState::Medium, kMediumRpm},
                                           RevCase{"AtHighEdge", 6500, RpmState::Medium, kMediumRpm},
                                           RevCase{"AboveHighEdge", 6500.5f, RpmState::High, kHighRpm},
                                           RevCase{"AtCutOff", 6800, RpmState::High, kHighRpm}),
                         CaseName());

// The colour walks ChangeColorSpeed x frame time per frame from wherever the gear text was; a new
// state cancels the running walk and starts again from the colour reached.
TEST(CarStateUITest, ColourTransitionBlendsAndRestartsFromTheReachedColour) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    s.Frames(1);
    EXPECT_EQ(d.gear->Color, kWhite) << "no transition while the state stays Low";
    EXPECT_FALSE(d->SetColorRoutine);

    // 6000 rpm lies in the medium band. The walk is linear from a stored start colour: two frames
    // give 0.4 of the way, where blending from the current colour each frame would give only 0.36.
    car.car->EngineRPM = 6000;
    s.Frames(1);
    EXPECT_TRUE(d->SetColorRoutine);
    EXPECT_TRUE(Near(d.gear->Color, host::Lerp(kWhite, kMediumRpm, 0.2f)));
    s.Frames(1);
    const host::Color reached = d.gear->Color;
    EXPECT_TRUE(Near(reached, host::Lerp(kWhite, kMediumRpm, 0.4f)));

    // The walk to medium is only 0.4 done here. The first step towards high is 0.2 of the way from
    // that mixed colour, on all three graphics, so there is no jump back to white or on to the
    // medium colour.
    car.car->EngineRPM = 6700;
    s.Frames(1);
    for (const host::UiGraphic* g :
         {static_cast<const host::UiGraphic*>(d.gear), static_cast<const host::UiGraphic*>(d.gearCircle),
          static_cast<const host::UiGraphic*>(d.arrow)})
        EXPECT_TRUE(Near(g->Color, host::Lerp(reached, kHighRpm, 0.2f))) << g->GetNode().Name();
    // Five steps of 0.2 now add up to 1, but rounding may leave the sum just short, hence the
    // tolerant comparison; the frames after it let the routine end and set the exact target.
    s.Frames(4);
    EXPECT_TRUE(Near(d.gear->Color, kHighRpm)) << "about 0.1 s at the default speed";
    s.Frames(2);
    EXPECT_FALSE(d->SetColorRoutine);
    EXPECT_EQ(d.gear->Color, kHighRpm) << "exactly the target at the end";
}

struct HealthCase {
    const char* name;
    float damage;
    host::Color color;
};

void PrintTo(const HealthCase& c, std::ostream* os) {
    *os << c.name;
}

class PartHealthTest : public ::testing::TestWithParam<HealthCase> {};

// Wheels and the engine are coloured from the part's health percentage: full, a blend from the
// low to the high colour in between, and dead.
TEST_P(PartHealthTest, IconColourFollowsHealth) {
    const HealthCase& c = GetParam();
    HudScene s;
    Zorvan::DamageableObject* engine = nullptr;
    // The pointer is captured by reference so that the test can damage the engine later; the part
    // must be on the car before Initialize, which is where the display subscribes to it.
    TestCar car = s.FrozenCar([&](CarController& cc) {
        host::Node& node = cc.GetHost().CreateNode("EnginePart", &cc.GetNode());
        engine = node.AddComponent<Zorvan::DamageableObject>();
        cc.EngineDamageableObject = engine;
    });
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    ASSERT_EQ(d->WheelImages.size(), 4u);
    for (const auto& image : d->WheelImages)
        EXPECT_EQ(image->Color, kFullHP) << "coloured once at binding";
    EXPECT_EQ(d.engine->Color, kFullHP);

    car.wheels[1]->SetDamage(c.damage);
    engine->SetDamage(c.damage);
    EXPECT_TRUE(Near(d->WheelImages[1]->Color, c.color));
    EXPECT_TRUE(Near(d.engine->Color, c.color));
    EXPECT_EQ(d->WheelImages[0]->Color, kFullHP) << "only the damaged wheel's icon changes";
}

// Damage of 75 leaves 25 of 100 health, a quarter of the way from the low colour {1, 0, 0} to the
// high one {0, 1, 0}, hence {0.75, 0.25, 0}. Scratched enters the blend after a single point of
// damage, and Overkill shows that damage beyond the remaining health still gives the dead colour.
INSTANTIATE_TEST_SUITE_P(Cases, PartHealthTest,
                         ::testing::Values(HealthCase{"NoDamage", 0, kFullHP},
                                           HealthCase{"Scratched", 1, host::Lerp(kLowHP, kHighHP, 0.99f)},
                                           HealthCase{"Half", 50, host::Color{0.5f, 0.5f, 0, 1}},
                                           HealthCase{"Quarter", 75, host::Color{0.75f, 0.25f, 0, 1}},
                                           HealthCase{"Dead", 100, kDeadHP},
                                           HealthCase{"Overkill", 250, kDeadHP}),
                         CaseName());

// A top view: icons placed from the wheels' x and z, scaled so the wheel farthest from the car's
// origin in three dimensions lies MaxLocalDistanceBetweenWheels out.
TEST(CarStateUITest, DiagramIsATopViewOfTheWheels) {
    // At y = 0 the farthest wheel is 1.526 from the origin, so the scale is 30 / 1.526 = 19.65 and
    // icon 0 lands 30 out. At y = -0.4 the distance grows to 1.578 and the scale shrinks to 19.01,
    // but the height is dropped from the icon's place, which leaves it 29.02 out.
    for (const float y : {0.0f, -0.4f}) {
        HudScene s;
        TestCar car = s.FrozenCar([y](CarController& cc) {
            for (const auto& wheel : cc.Wheels) {
                host::Vector3 p = wheel->GetNode().LocalPosition();
                wheel->GetNode().SetLocalPosition({p.x, y, p.z});
            }
        });
        Display d = s.BuildDisplay();
        d->MaxLocalDistanceBetweenWheels = 30;
        d->Initialize(car.car);

        ASSERT_EQ(d->WheelImages.size(), 4u);
        EXPECT_FALSE(d.wheelRef->GetNode().ActiveSelf()) << "the template is hidden";
        const float k = 30 / host::Vector3{0.8f, y, 1.3f}.Magnitude();
        for (int i = 0; i < 4; ++i) {
            const host::Node& icon = d->WheelImages[i]->GetNode();
            EXPECT_EQ(icon.Name(), "Wheel_" + std::to_string(i));
            EXPECT_EQ(icon.Parent(), d.diagram);
            EXPECT_TRUE(icon.ActiveSelf());
            const host::Vector3 wheel = car.wheels[i]->LocalPositionOnAwake();
            EXPECT_TRUE(host::Approximately(icon.LocalPosition(), {wheel.x * k, wheel.z * k, 0}, 1e-4f))
                << "y=" << y << " wheel " << i;
        }
        const float distance = d->WheelImages[0]->GetNode().LocalPosition().Magnitude();
        if (y == 0)
            EXPECT_NEAR(distance, 30, 1e-3f);
        else
            EXPECT_LT(distance, 29.5f) << "wheels below the origin pull the icons inwards";
    }
}

TEST(CarStateUITest, GaugesShownOnlyForCarsWithTurboOrBoost) {
    for (const bool turbo : {false, true})
        for (const bool boost : {false, true}) {
            HudScene s;
            TestCar car = s.FrozenCar([&](CarController& cc) {
                cc.Engine.EnableTurbo = turbo;
                cc.Engine.EnableBoost = boost;
            });
            Display d = s.BuildDisplay();
            EXPECT_TRUE(d->Initialize(car.car));
            EXPECT_EQ(d.turbo->ActiveSelf(), turbo) << "turbo " << turbo << " boost " << boost;
            EXPECT_EQ(d.boost->ActiveSelf(), boost) << "turbo " << turbo << " boost " << boost;
        }
}

// Needles and fills, with every interpolation clamped to its ends.
struct GaugeCase {
    const char* name;
    float rpm;
    float turbo;
    float boostLeft;  // s, of a 2 s reserve
    float rpmAngle;
    float rpmFill;
    float turboAngle;
    float boostFill;
};

void PrintTo(const GaugeCase& c, std::ostream* os) {
    *os << c.name;
}

class GaugeTest : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(GaugeTest, NeedlesAndFills) {
    const GaugeCase& c = GetParam();
    HudScene s;
    TestCar car = s.FrozenCar([](CarController& cc) {
        cc.Engine.EnableTurbo = true;
        cc.Engine.EnableBoost = true;
        cc.Engine.BoostAmount = 2;
    });
    Display d = s.BuildDisplay();
    // The ends are set before binding and to uneven values, so that an ignored zero offset or a
    // swapped end shows up in the result.
    d->ZeroRpmArrowAngle = 90;
    d->MaxRpmArrowAnle = -180;
    d->ZeroRpmFill = 0.1f;
    d->MaxRpmFill = 0.9f;
    d->ZeroBoostFillAmount = 0.2f;
    d->MaxBoostFillAmount = 0.6f;
    d->Initialize(car.car);
    car.car->EngineRPM = c.rpm;
    car.car->CurrentTurbo = c.turbo;
    car.car->BoostAmount = c.boostLeft;
    s.Frames(1);
    EXPECT_TRUE(NeedleAt(*d.arrowPivot, c.rpmAngle));
    EXPECT_NEAR(d.fill->FillAmount, c.rpmFill, 1e-5f);
    EXPECT_TRUE(NeedleAt(*d.turboArrow, c.turboAngle));
    EXPECT_NEAR(d.boostFill->FillAmount, c.boostFill, 1e-5f);
}

// For Half, 3500 of 7000 rpm is 0.5: the angle is 90 - 0.5 x 270 = -45 and the fill 0.1 + 0.5 x
// 0.8 = 0.5. The turbo needle covers 0 to -90, and 1 s of a 2 s boost gives 0.2 + 0.5 x 0.4 = 0.4.
// The scale ends at 7000 rpm, not at the 6800 cut-off.
INSTANTIATE_TEST_SUITE_P(Cases, GaugeTest,
                         ::testing::Values(GaugeCase{"Rest", 0, 0, 2, 90, 0.1f, 0, 0.6f},
                                           GaugeCase{"Half", 3500, 0.5f, 1, -45, 0.5f, -45, 0.4f},
                                           GaugeCase{"Full", 7000, 1, 0, -180, 0.9f, -90, 0.2f},
                                           GaugeCase{"BeyondTheEnds", 9000, 1.5f, 3, -180, 0.9f, -90, 0.6f}),
                         CaseName());

TEST(CarStateUITest, GaugesOfAMissingTurboOrBoostAreLeftAlone) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d.boostFill->FillAmount = 0.7f;
    d->Initialize(car.car);
    car.car->CurrentTurbo = 1;
    car.car->BoostAmount = 1;
    s.Frames(1);
    EXPECT_EQ(d.turboArrow->LocalRotation(), host::Quaternion::Identity());
    EXPECT_EQ(d.boostFill->FillAmount, 0.7f);
}

// Each case names an icon and a way to raise its condition, so a single test body covers inputs
// that live in different places: the handbrake in the car's control, ABS and traction control on
// the car itself.
struct WarningCase {
    const char* name;
    std::function<host::UiImage*(const Display&)> icon;
    std::function<void(TestCar&, bool)> set;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class WarningTest : public ::testing::TestWithParam<WarningCase> {};

// Each icon starts invisible, shows at once while its condition holds and fades out over 0.1 s;
// only its alpha ever changes, and its label fades with it (its own colour untouched).
TEST_P(WarningTest, ShowsAtOnceAndFadesInATenthOfASecond) {
    const WarningCase& c = GetParam();
    HudScene s;
    TestCar car = s.FrozenCar([](CarController& cc) { cc.Steer.TCS = 1; });
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    host::UiImage* icon = c.icon(d);
    const host::UiText* label = icon->GetNode().GetComponentInChildren<host::UiText>();
    ASSERT_NE(label, nullptr);
    const auto expectLabelFollows = [&] {
        EXPECT_EQ(label->Color, kWhite);
        EXPECT_NEAR(label->DrawColor().a, icon->Color.a, 1e-6f) << "the label fades with its icon";
    };
    EXPECT_EQ(icon->Color, kIconColor.WithAlpha(0));
    expectLabelFollows();
    s.Frames(3);
    EXPECT_EQ(icon->Color.a, 0);

    c.set(car, true);
    s.Frames(1);
    EXPECT_EQ(icon->Color, kIconColor);
    expectLabelFollows();
    c.set(car, false);
    // A fade over 0.1 s takes away 0.2 per 0.02 s frame: 1 - 2 x 0.2 = 0.6. Three more frames
    // bring it to zero within rounding, and one further frame settles it at exactly zero.
    s.Frames(2);
    EXPECT_NEAR(icon->Color.a, 0.6f, 1e-5f);
    expectLabelFollows();
    s.Frames(3);
    EXPECT_NEAR(icon->Color.a, 0, 1e-6f) << "gone after 0.1 s";
    s.Frames(1);
    EXPECT_EQ(icon->Color, kIconColor.WithAlpha(0));
    expectLabelFollows();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WarningTest,
    ::testing::Values(WarningCase{"Handbrake", [](const Display& d) { return d.handbrake; },
                                  [](TestCar& c, bool on) { c.control->handBrake = on; }},
                      WarningCase{"ABS", [](const Display& d) { return d.abs; },
                                  [](TestCar& c, bool on) { c.car->ABSIsActive = on; }},
                      WarningCase{"TCS", [](const Display& d) { return d.tcs; },
                                  [](TestCar& c, bool on) { c.car->TCSMultiplayer = on ? 0.5f : 1.0f; }}),
    CaseName());

TEST(CarStateUITest, TractionControlIconStaysOffWithoutTractionControl) {
    HudScene s;
    TestCar car = s.FrozenCar();  // Steer.TCS = 0
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    car.car->TCSMultiplayer = 0.5f;
    s.Frames(1);
    EXPECT_EQ(d.tcs->Color.a, 0);
}

TEST(CarStateUITest, MissingWarningIconsAreSkipped) {
    HudScene s;
    TestCar car = s.FrozenCar();
    // The argument leaves the warning icons out. ABS and the handbrake are then switched on so
    // that the frames run through the conditions that would otherwise light them.
    Display d = s.BuildDisplay(false);
    EXPECT_TRUE(d->Initialize(car.car));
    car.car->ABSIsActive = true;
    car.control->handBrake = true;
    s.Frames(2);
    EXPECT_EQ(d.gear->Text, "-");
}

// The gear text is written only when the shown value changes: a car resting in neutral keeps the
// authored text, a shift in progress shows neutral, reverse shows R.
TEST(CarStateUITest, GearTextShowsReverseNeutralAndNumbers) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    s.Frames(2);
    EXPECT_EQ(d.gear->Text, "-");

    struct Step {
        int gear;
        float shiftTimer;
        const char* text;
    };
    // The order matters: each step shows a different text from the one before, so every step
    // forces a write. Gear 3 with 0.3 left on the timer still shows N, and neutral after reverse
    // is written as N although the neutral at the start kept the authored dash.
    for (const Step& step : {Step{2, 0, "2"}, Step{3, 0.3f, "N"}, Step{3, 0, "3"}, Step{-1, 0, "R"},
                             Step{0, 0, "N"}, Step{1, 0, "1"}}) {
        car.car->SetCurrentGear(step.gear);
        car.car->ChangeGearTimer = step.shiftTimer;
        s.Frames(1);
        EXPECT_EQ(d.gear->Text, step.text) << "gear " << step.gear << " timer " << step.shiftTimer;
    }
    // A marker that any write would replace; gear 1 is still engaged, so nothing may touch it.
    d.gear->Text = "x";
    s.Frames(1);
    EXPECT_EQ(d.gear->Text, "x") << "an unchanged gear is not rewritten";
}

// The speed is the rounded SpeedInHour, refreshed when the count-down has run out.
TEST(CarStateUITest, SpeedTextIsTheRoundedSpeed) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    for (const auto& [kmh, text] :
         {std::pair{0.0f, "0"}, std::pair{99.4f, "99"}, std::pair{99.6f, "100"}, std::pair{250.2f, "250"}}) {
        // CurrentSpeed is in m/s, so km/h are divided by 3.6. One frame per value is enough
        // because the default period lets every frame refresh; 99.4 and 99.6 lie on either side of
        // the rounding point.
        car.car->CurrentSpeed = kmh / 3.6f;
        s.Frames(1);
        EXPECT_EQ(d.speed->Text, text) << kmh;
        EXPECT_EQ(d.speed->Text, std::to_string(host::Mathf::RoundToInt(car.car->SpeedInHour())));
    }
}

TEST(CarStateUITest, SpeedRefreshHonoursUpdateSpeedTime) {
    // The first frame refreshes at once and the period counts from there. At 0.25 s, or 12.5
    // frames, the later refreshes fall near frames 14, 27 and 40, four in all; at 1 s the next
    // would come after frame 50. For non-zero periods the counts are upper bounds, since the
    // count-down is a sum of rounded frame times.
    for (const auto& [period, most] : {std::pair{0.0f, 50}, std::pair{0.25f, 4}, std::pair{1.0f, 1}}) {
        HudScene s;
        TestCar car = s.FrozenCar();
        Display d = s.BuildDisplay();
        d->UpdateSpeedTime = period;
        d->Initialize(car.car);
        int refreshes = 0;
        std::string last = d.speed->Text;
        for (int frame = 1; frame <= 50; ++frame) {  // one second
            // Each frame adds 1 m/s, which is 3.6 km/h, so the rounded text differs every time and
            // a changed text can be counted as a refresh.
            car.car->CurrentSpeed = static_cast<float>(frame);
            s.Frames(1);
            if (d.speed->Text != last) {
                ++refreshes;
                last = d.speed->Text;
                EXPECT_EQ(last, std::to_string(host::Mathf::RoundToInt(frame * 3.6f)));
            }
        }
        if (period == 0)
            EXPECT_EQ(refreshes, most) << "every frame";
        else
            EXPECT_LE(refreshes, most) << period;
        EXPECT_GE(refreshes, 1) << "the first frame refreshes";
    }
}

TEST(CarStateUITest, UnitLabelAndSpeedFollowTheMeasurementSystem) {
    struct Case {
        const char* system;
        const char* label;
        const char* speed;  // at 10 m/s
    };
    // 10 m/s is 36 km/h or 22.37 mph, which rounds to 22. The label is already right before
    // Initialize, so it depends on the settings and not on the car.
    for (const Case& c : {Case{"KM", "kmh", "36"}, Case{"Mile", "mph", "22"}}) {
        HudScene s(false, c.system);
        TestCar car = s.FrozenCar();
        Display d = s.BuildDisplay();
        EXPECT_EQ(d.units->Text, c.label) << "set at creation";
        d->Initialize(car.car);
        car.car->CurrentSpeed = 10;
        s.Frames(1);
        EXPECT_EQ(d.speed->Text, c.speed) << c.system;
        EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
    }
}

TEST(CarStateUITest, UnitLabelDefaultsToKilometresWithoutSettings) {
    HudScene s(false, std::nullopt);
    Display d = s.BuildDisplay();
    EXPECT_EQ(d.units->Text, "kmh");
}

TEST(CarStateUITest, EngineIconHiddenWithoutAnEnginePart) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    EXPECT_FALSE(d.engine->GetNode().ActiveSelf());
    EXPECT_EQ(d->ActionsDict.size(), 4u) << "the wheels only";
}

// A vehicle that is not a car: the speed and the wheels are shown, nothing of a drivetrain.
TEST(CarStateUITest, VehicleWithoutDrivetrainShowsSpeedAndWheelsOnly) {
    HudScene s;
    test::Vehicle trailer = s.BuildVehicle({.scripted = true});
    Display d = s.BuildDisplay();
    // Binding succeeds although Car() stays null: the wheels and the speed come from the plain
    // vehicle, and whatever needs a car has to be skipped by every update.
    EXPECT_TRUE(d->Initialize(trailer.vehicle));
    EXPECT_EQ(d->Car(), nullptr);
    EXPECT_FALSE(d.turbo->ActiveSelf());
    EXPECT_FALSE(d.boost->ActiveSelf());
    EXPECT_FALSE(d.engine->GetNode().ActiveSelf());
    EXPECT_EQ(d->WheelImages.size(), 4u);

    trailer.vehicle->SetEnabled(false);  // keeps the speed the test sets
    trailer.vehicle->CurrentSpeed = 5;
    s.Frames(1);
    EXPECT_EQ(d.speed->Text, "18");
    EXPECT_EQ(d.gear->Text, "-");
    EXPECT_EQ(d.abs->Color.a, 0);
    trailer.wheels[2]->SetDamage(50);
    EXPECT_TRUE(Near(d->WheelImages[2]->Color, host::Color{0.5f, 0.5f, 0, 1}));
}

TEST(CarStateUITest, BindingToNothingFailsAndShowsNothing) {
    HudScene s;
    Display d = s.BuildDisplay();
    EXPECT_FALSE(d->Initialize(nullptr));
    EXPECT_FALSE(d->IsInitialized());
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{"Error initialize player: Car is null"});
    EXPECT_FALSE(d.turbo->ActiveSelf());
    EXPECT_TRUE(d->WheelImages.empty());
    s.Frames(2);
    EXPECT_EQ(d.speed->Text, "speed");
}

TEST(CarStateUITest, BoundCarDestroyedLeavesTheDisplayAsItWas) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    car.car->CurrentSpeed = 10;
    s.Frames(1);
    // The display outlives its car: later frames must notice that the vehicle is gone and leave
    // the last reading, 10 m/s as 36 km/h, instead of reading from it.
    s.t.host.Destroy(*car.root);
    s.Frames(3);
    EXPECT_EQ(d.speed->Text, "36");
}

TEST(CarStateUITest, HandPlacedDisplayBindsItselfWhenItStarts) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->TargetVehicle = car.car;
    EXPECT_FALSE(d->IsInitialized());
    s.Frames(1);
    EXPECT_TRUE(d->IsInitialized());
    EXPECT_EQ(d->Car(), car.car);
    EXPECT_EQ(d->WheelImages.size(), 4u);
}

// Binding again (a display listed twice on its player) rebuilds the diagram instead of doubling it.
TEST(CarStateUITest, BindingAgainRebuildsTheDiagram) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    // Doubled icons would give 10 children and not 6. At this second binding the template is
    // already hidden, so the new copies start hidden as well and have to be activated.
    d->Initialize(car.car);
    s.Frames(1);
    EXPECT_EQ(d->WheelImages.size(), 4u);
    EXPECT_EQ(d->ActionsDict.size(), 4u);
    EXPECT_EQ(d.diagram->ChildCount(), 6u) << "template, engine and four icons";
    for (const auto& image : d->WheelImages)
        EXPECT_TRUE(image->GetNode().ActiveSelf()) << "copies of a hidden template are shown";
}

TEST(CarStateUITest, DestroyRemovesEveryHealthSubscription) {
    HudScene s;
    Zorvan::DamageableObject* engine = nullptr;
    TestCar car = s.FrozenCar([&](CarController& cc) {
        engine =
            cc.GetHost().CreateNode("EnginePart", &cc.GetNode()).AddComponent<Zorvan::DamageableObject>();
        cc.EngineDamageableObject = engine;
    });
    Display d = s.BuildDisplay();
    d->Initialize(car.car);
    EXPECT_EQ(d->ActionsDict.size(), 5u);
    EXPECT_TRUE(engine->OnChangeHealthAction.HasSubscribers());
    for (const Zorvan::Wheel* wheel : car.wheels)
        EXPECT_TRUE(wheel->OnChangeHealthAction.HasSubscribers());

    // The car outlives the display here. A subscription left behind would make the SetDamage calls
    // below run a handler of a destroyed object, so the destruction has to remove all five.
    s.t.host.Destroy(*d.root);
    s.Frames(1);
    EXPECT_FALSE(engine->OnChangeHealthAction.HasSubscribers());
    for (const Zorvan::Wheel* wheel : car.wheels)
        EXPECT_FALSE(wheel->OnChangeHealthAction.HasSubscribers());
    car.wheels[0]->SetDamage(40);  // nothing left to reach the destroyed display
    engine->SetDamage(40);
}

}  // namespace
}  // namespace hud_test
