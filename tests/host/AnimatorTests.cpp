/*
 * Tests an animator that moves between named states as its boolean parameters change, and writes
 * the tracks of the state it enters into components on its node. Tracks name the component type
 * and property as text, so the fixture registers those types first. Entering a state with a fade
 * time blends colours and numbers over several frames, while switches apply at once; the tests run
 * frames one by one to check the values in between.
 */
#include <gtest/gtest.h>

#include "host/reflect/ComponentRegistry.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "host/ui/Animator.h"
#include "support/TestHost.h"

using host::Animator;
using host::AnimatorState;
using host::AnimatorTrack;
using host::AnimatorValueType;
using host::Color;

namespace {

AnimatorTrack ColorTrack(const char* property, Color value) {
    AnimatorTrack t;
    t.ComponentType = "MeshRenderer";
    t.Property = property;
    t.Type = AnimatorValueType::Color;
    t.ColorValue = value;
    return t;
}

// Type keeps its default, which has to be the boolean kind for BoolValue to reach the light's
// enabled flag.
AnimatorTrack Switch(bool on) {
    AnimatorTrack t;
    t.ComponentType = "Light";
    t.Property = "enabled";
    t.BoolValue = on;
    return t;
}

// A lamp: off, on (with an optional fade), broken from either.
class AnimatorTest : public ::testing::Test {
protected:
    test::TestHost t;
    host::Node& lamp = t.host.CreateNode("Lamp");
    host::MeshRenderer* renderer = lamp.AddComponent<host::MeshRenderer>();
    host::Light* light = lamp.AddComponent<host::Light>();
    Animator* animator = nullptr;

    static constexpr Color Dark{0, 0, 0, 1};
    static constexpr Color Lit{1, 0.8f, 0.2f, 1};

    AnimatorTest() {
        t.Registry().Register<host::MeshRenderer>("MeshRenderer");
        t.Registry().Register<host::Light>("Light");
        // Starting from zero gives the fade towards 2 a known origin.
        light->Intensity = 0;
    }

    // The fade time applies only to entering On; Off and Broken have zero. On is also the only
    // state with an intensity track.
    void Build(float fadeTime) {
        animator = lamp.AddComponent<Animator>();
        animator->Parameters = {{"LightIsOn", false}, {"IsBroken", false}};
        AnimatorState off{
            "Off", 0, {ColorTrack("_EmissionColor", Dark), Switch(false)}, {{"On", {{"LightIsOn", true}}}}};
        AnimatorTrack intensity;
        intensity.ComponentType = "Light";
        intensity.Property = "Intensity";
        intensity.Type = AnimatorValueType::Float;
        intensity.FloatValue = 2;
        AnimatorState on{"On",
                         fadeTime,
                         {ColorTrack("_EmissionColor", Lit), Switch(true), intensity},
                         {{"Off", {{"LightIsOn", false}}}}};
        AnimatorState broken{"Broken", 0, {ColorTrack("_EmissionColor", Dark), Switch(false)}, {}};
        animator->States = {off, on, broken};
        // Belongs to no single state, so neither Off nor On needs its own transition for IsBroken.
        animator->AnyStateTransitions = {{"Broken", {{"IsBroken", true}}}};
    }
    // Reads the renderer itself, so the checks see what the tracks really wrote and not what the
    // animator believes.
    Color Emission() const { return renderer->Properties().GetColor("_EmissionColor"); }
};

TEST_F(AnimatorTest, BoolsSwitchStatesAndStatesApplyTheirTracks) {
    Build(0);
    t.Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Off");
    EXPECT_EQ(Emission(), Dark);
    EXPECT_FALSE(light->Enabled());

    animator->SetBool("LightIsOn", true);
    EXPECT_TRUE(animator->GetBool("LightIsOn"));
    // The parameter reads back at once, but the state is checked only after a frame has evaluated
    // the transitions.
    t.Frame();
    EXPECT_TRUE(animator->IsInState("On"));
    EXPECT_EQ(Emission(), Lit);
    EXPECT_TRUE(light->Enabled());
    EXPECT_FLOAT_EQ(light->Intensity, 2);

    // Broken wins from any state and has no way out.
    animator->SetBool(Animator::StringToHash("IsBroken"), true);
    t.Frame();
    // IsBroken was set through its hash, which must reach the same parameter as its name.
    EXPECT_TRUE(animator->IsInState("Broken"));
    EXPECT_EQ(Emission(), Dark);
    EXPECT_FALSE(light->Enabled());
    // LightIsOn ends up true, the value that takes Off to On; Broken has no transition that
    // listens to it.
    animator->SetBool("LightIsOn", false);
    animator->SetBool("LightIsOn", true);
    t.Frame();
    EXPECT_TRUE(animator->IsInState("Broken"));
}

TEST_F(AnimatorTest, FadesBlendFromWhereTheValuesAreOverTheFadeTime) {
    Build(0.1f);
    animator->SetBool("LightIsOn", true);  // before it starts: it goes Off, then On, in its first frame
    t.Frame();
    ASSERT_TRUE(animator->IsInState("On"));
    EXPECT_TRUE(light->Enabled()) << "switches do not fade";
    // The frame that enters On begins the fade with no time elapsed, so the colour is still the
    // one Off applied.
    EXPECT_EQ(Emission(), Dark);

    t.Frame();  // 0.02 s of 0.1 s
    // 0.02 / 0.1 is a fifth of the way: red rises from 0 to 0.2 and intensity from 0 to 0.4.
    EXPECT_NEAR(Emission().r, 0.2f * Lit.r, 1e-5f);
    EXPECT_NEAR(light->Intensity, 0.2f * 2, 1e-5f);

    // Switched off half-way: the off state starts from the half-lit colour (and applies at once).
    t.Frame();
    t.Frame();
    // By now three frames of 0.02 s have advanced the fade to 0.06 s of 0.1 s.
    animator->SetBool("LightIsOn", false);
    t.Frame();
    EXPECT_TRUE(animator->IsInState("Off"));
    EXPECT_EQ(Emission(), Dark);
    // Off has no fade time, so the interrupted fade ends here and does not run on.
    EXPECT_FALSE(animator->IsFading());

    animator->SetBool("LightIsOn", true);
    // One frame enters On and five more of 0.02 s fill the 0.1 s fade, six in all.
    for (int i = 0; i < 6; ++i)
        t.Frame();
    // Compared exactly: a finished fade has to land on the target value, not merely near it.
    EXPECT_EQ(Emission(), Lit);
    EXPECT_FLOAT_EQ(light->Intensity, 2);
    EXPECT_FALSE(animator->IsFading());
}

TEST_F(AnimatorTest, BadNamesAreReportedOnceAndChangeNothing) {
    Build(0);
    animator->States[0].Tracks.push_back(ColorTrack("_Color", Dark));
    animator->States[0].Tracks.back().ComponentType = "Lamp";  // no such type
    t.Frame();
    animator->SetBool("LightIsOnn", true);
    // The repeated call must not add another warning; the count below stays at 1.
    animator->SetBool("LightIsOnn", true);
    // An unknown parameter reads as false even after being set to true, and reading it adds no
    // warning either.
    EXPECT_FALSE(animator->GetBool("LightIsOnn"));
    t.Frame();
    // The track with the unknown type is reported, yet the animator still runs and stays in its
    // state.
    EXPECT_TRUE(animator->IsInState("Off"));
    EXPECT_EQ(t.log.Count(host::LogLevel::Warning), 1u);
    EXPECT_TRUE(t.log.Contains(host::LogLevel::Warning, "[Lamp] Animator has no parameter 'LightIsOnn'"));
    EXPECT_TRUE(t.log.Contains(host::LogLevel::Error, "unknown component type 'Lamp'"));
}

}  // namespace
