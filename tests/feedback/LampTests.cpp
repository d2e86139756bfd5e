// Lamps and the car's lighting on hand-built nodes: fades, broken glass, the indicator timing and
// events, the groups driven by the pedal and the gear, and a trailer's lighting mirroring the car's.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "feedback/CarLighting.h"
#include "feedback/LightObject.h"
#include "support/CarFixture.h"

namespace {

using Zorvan::CarLighting;
using Zorvan::CarLightType;
using Zorvan::LightObject;
using Zorvan::TurnsStates;

std::shared_ptr<host::Material> Glass(const char* name, host::Color emission = {0, 0, 0, 1}) {
    auto m = std::make_shared<host::Material>();
    m->Name = name;
    m->EmissionColor = emission;
    return m;
}

// A lamp on its own node: a renderer with a plain glass and, lit, a glass glowing red.
LightObject* Lamp(host::Host& h, host::Node* parent, CarLightType type, bool soft = true) {
    host::Host::AwakeBatch batch(h);
    host::Node& n = h.CreateNode("Lamp", parent);
    n.AddComponent<host::MeshRenderer>()->SetSharedMaterial(Glass("plain"));
    auto* lamp = n.AddComponent<LightObject>();
    lamp->CarLightType = type;
    lamp->IsSoftSwitch = soft;
    lamp->SetOnLightMaterial(Glass("lit", {3, 0.3f, 0, 1}));
    return lamp;
}

float Red(const LightObject& lamp) {
    return lamp.EmissionColor().r;
}

TEST(LampTest, ASoftLampFadesInAndOutFromItsFixedStartColours) {
    test::TestHost t;
    LightObject* lamp = Lamp(t.host, nullptr, CarLightType::Brake);
    lamp->TryInitSoftSwitch();
    t.Frame();
    const float dt = t.host.GetTime().FixedDeltaTime();
    lamp->Switch(true, false);
    EXPECT_TRUE(lamp->LightIsOn());
    EXPECT_EQ(lamp->Renderer->SharedMaterials()[0]->Name, "lit") << "a soft lamp always shows its lit glass";
    int frames = 0;
    while (Red(*lamp) < 2 && frames < 100) {
        t.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * dt, 1 / lamp->OnSwitchSpeed, 2 * dt) << "fades in over a tenth of a second";
    EXPECT_FLOAT_EQ(lamp->EmissionColor().g, 0.2f) << "white x 2 in the lit glass's own hue";

    lamp->Switch(false, false);
    frames = 0;
    while (Red(*lamp) > 0 && frames < 100) {
        t.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames * dt, 1 / lamp->OffSwitchSpeed, 2 * dt) << "and out over half a second";

    // Interrupted half-way in, the fade out starts again from plain white.
    lamp->Switch(true, false);
    t.Frame();
    t.Frame();
    lamp->Switch(false, false);
    EXPECT_FLOAT_EQ(Red(*lamp), 1);
}

TEST(LampTest, StartStateBrokenGlassAndUnpreparedSoftLamps) {
    test::TestHost t;
    host::Host& h = t.host;
    // Lit at start: at once, without a fade.
    LightObject* early = nullptr;
    {
        host::Host::AwakeBatch batch(h);
        early = Lamp(h, nullptr, CarLightType::Main);
        early->EnableOnStart = true;
        early->TryInitSoftSwitch();
    }
    t.Frame();
    EXPECT_TRUE(early->LightIsOn());
    EXPECT_FLOAT_EQ(Red(*early), 2);

    // Broken: the glass breaks, the lamp stays dark whatever it is told.
    LightObject* hard = Lamp(h, nullptr, CarLightType::Brake, false);
    hard->BrokenGlassMaterial = "materials/none";  // a key that does not load: the glass vanishes
    t.Frame();
    hard->Switch(true, false);
    EXPECT_EQ(hard->Renderer->SharedMaterials()[0]->Name, "lit");
    hard->Kill();
    EXPECT_FALSE(hard->Renderer->Enabled());
    EXPECT_TRUE(hard->LightIsOn()) << "breaking leaves the flag";
    hard->Switch(true, false);
    EXPECT_FALSE(hard->LightIsOn()) << "a broken lamp can only be off";
    hard->Switch(true, false);
    EXPECT_FALSE(hard->LightIsOn());

    // A soft lamp nobody prepared changes neither glass nor glow; its light still follows.
    LightObject* loose = Lamp(h, nullptr, CarLightType::Main);
    host::Node& beam = h.CreateNode("Beam", &loose->GetNode());
    loose->LightGO = beam.AddComponent<host::Light>();
    t.Frame();
    loose->Switch(true, false);
    t.Frame();
    EXPECT_EQ(loose->Renderer->SharedMaterials()[0]->Name, "plain");
    EXPECT_FLOAT_EQ(Red(*loose), 0);
    EXPECT_TRUE(beam.ActiveSelf());
    loose->Switch(false, false);
    EXPECT_FALSE(beam.ActiveSelf());

    // Prepared only after it started dark (a body built before its car's lighting): the lit glass
    // goes in, but it stays dark until switched on.
    LightObject* late = Lamp(h, nullptr, CarLightType::Brake);
    t.Frame();
    late->TryInitSoftSwitch();
    host::Color drawn{1, 1, 1, 1};
    ASSERT_TRUE(late->Renderer->Properties().TryGetColor("_EmissionColor", drawn));
    EXPECT_FLOAT_EQ(drawn.r, 0);
    late->Switch(true, true);
    EXPECT_FLOAT_EQ(Red(*late), 2);
}

// A car with two lamps of each group and its lighting, recording the events it raises.
class Lighting : public ::testing::Test {
protected:
    test::CarFixture f{false};
    test::TestCar car = f.BuildCar();
    CarLighting* lighting = nullptr;
    std::vector<std::pair<CarLightType, bool>> events;
    host::Subscription sub;

    void SetUp() override {
        host::Host& h = f.t.host;
        {
            host::Host::AwakeBatch batch(h);
            lighting = car.root->AddComponent<CarLighting>();
            for (CarLightType type : {CarLightType::Main, CarLightType::Brake, CarLightType::TurnLeft,
                                      CarLightType::TurnRight, CarLightType::Reverse})
                for (int i = 0; i < 2; ++i)
                    Lamp(h, car.root, type);
        }
        f.Steps(1);
        sub = lighting->OnSetActiveLight.Subscribe(
            [this](CarLightType t, bool on) { events.emplace_back(t, on); });
    }
    static bool AllOn(const std::vector<host::Ref<LightObject>>& lamps, bool on) {
        for (const host::Ref<LightObject>& l : lamps)
            if (l->LightIsOn() != on) return false;
        return !lamps.empty();
    }
};

TEST_F(Lighting, IndicatorsBlinkAtHalfASecondAndRaiseOnlyTheNewStatesEvent) {
    ASSERT_EQ(lighting->LeftTurnLights.size(), 2u);
    lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_TRUE(AllOn(lighting->LeftTurnLights, true));
    // Sample the left lamps every step for 2 s: on for 0.5 s, off for 0.5 s.
    std::string pattern;
    for (int i = 0; i < 100; ++i) {
        f.Steps(1);
        if (i % 5 == 4) pattern += lighting->LeftTurnLights[0]->LightIsOn() ? '#' : '.';
    }
    EXPECT_EQ(pattern, "#####.....#####.....") << "0.1 s a mark";
    EXPECT_TRUE(AllOn(lighting->RightTurnLights, false));

    lighting->TurnsEnable(TurnsStates::Right);
    EXPECT_TRUE(AllOn(lighting->LeftTurnLights, false));
    EXPECT_TRUE(AllOn(lighting->RightTurnLights, true));
    lighting->TurnsEnable(TurnsStates::Alarm);
    EXPECT_TRUE(AllOn(lighting->LeftTurnLights, true));
    EXPECT_TRUE(AllOn(lighting->RightTurnLights, true)) << "hazard: both sides together";
    lighting->TurnsEnable(TurnsStates::Alarm);
    EXPECT_EQ(lighting->CurrentTurnsState, TurnsStates::Off);
    EXPECT_TRUE(AllOn(lighting->LeftTurnLights, false));
    lighting->TurnsEnable(TurnsStates::Left);
    lighting->TurnsEnable(TurnsStates::Left);
    using E = std::pair<CarLightType, bool>;
    EXPECT_EQ(events, (std::vector<E>{{CarLightType::TurnLeft, true},
                                      {CarLightType::TurnRight, true},
                                      {CarLightType::TurnRight, true},
                                      {CarLightType::TurnRight, false},
                                      {CarLightType::TurnLeft, true},
                                      {CarLightType::TurnLeft, false}}));
}

TEST_F(Lighting, BrakeLampsFollowThePedalAndReversingLampsTheGear) {
    car.car->CurrentBrake = 0.3f;
    f.t.host.Frame(0);  // no physics step: the pedal stays as set
    EXPECT_TRUE(AllOn(lighting->BrakeLights, true)) << "within the frame";
    car.car->CurrentBrake = 0;
    f.t.host.Frame(0);
    EXPECT_TRUE(AllOn(lighting->BrakeLights, false));
    for (int gear : {-1, 0, 1, -1, 2}) {
        car.car->OnChangeGearAction.SafeInvoke(gear);
        EXPECT_EQ(AllOn(lighting->ReverseLights, true), gear < 0) << gear;
    }
}

TEST_F(Lighting, ATrailersLightingMirrorsEveryCommandUntilSwitchedOff) {
    host::Host& h = f.t.host;
    CarLighting* trailer = nullptr;
    {
        host::Host::AwakeBatch batch(h);
        host::Node& root = h.CreateNode("Trailer");
        trailer = root.AddComponent<CarLighting>();
        Lamp(h, &root, CarLightType::Brake);
        Lamp(h, &root, CarLightType::TurnLeft);
    }
    f.Steps(1);
    lighting->SetAdditionalLighting(trailer);
    trailer->SetAdditionalLighting(lighting);  // a loop ends where it began
    lighting->SetActiveBrake(true);
    lighting->TurnsEnable(TurnsStates::Left);
    EXPECT_TRUE(AllOn(trailer->BrakeLights, true));
    EXPECT_TRUE(AllOn(trailer->LeftTurnLights, true));
    trailer->SwithOffAllLights();
    EXPECT_TRUE(AllOn(trailer->BrakeLights, false));
    EXPECT_TRUE(AllOn(lighting->BrakeLights, false)) << "the loop carries it back";
    lighting->SetAdditionalLighting(nullptr);
    lighting->SwitchMainLights();
    EXPECT_TRUE(AllOn(lighting->MainLights, true));
    EXPECT_TRUE(trailer->MainLights.empty());
}

}  // namespace
