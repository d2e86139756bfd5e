/*
 * Runs particle emitters through bursts, explicit emission, motion, lifetime curves, child
 * emitters and quality levels. A test sets the emitter's public fields first, then starts it with
 * Play or Emit, and time advances through host frames or a direct Simulate call. Particles are
 * then read back from the emitter, so the expected values follow from the step sizes used. Random
 * values are checked against their ranges, or by comparing two whole runs.
 */
#include "host/render/ParticleEmitter.h"

#include <gtest/gtest.h>

#include "host/MathExpect.h"
#include "host/render/QualitySettings.h"
#include "support/TestHost.h"

namespace {

using host::Vector3;

// The emitter sits on a node of the given host, so the returned reference is for use while that
// host lives.
host::ParticleEmitter& Emitter(test::TestHost& t, const char* name, host::Node* parent = nullptr) {
    host::Node& n = t.host.CreateNode(name, parent);
    return *n.AddComponent<host::ParticleEmitter>();
}

TEST(ParticleEmitter, BurstFollowsTheAuthoredRangesAndDiesOut) {
    test::TestHost t;
    auto& e = Emitter(t, "sparks");
    e.GetNode().SetPosition({0, 1, 0});
    e.BurstCount = 200;
    e.StartSpeedMin = 2;
    e.StartSpeedMax = 4;
    e.StartSizeMin = 0.1f;
    e.StartSizeMax = 0.3f;
    e.StartLifetimeMin = 0.5f;
    e.StartLifetimeMax = 1.0f;
    e.ShapeAngle = 20;
    // A zero radius puts every start at the node itself, which allows the exact position check
    // below; only direction, speed, size and lifetime still vary.
    e.ShapeRadius = 0;
    e.StartColor = {1, 0.5f, 0, 1};
    e.Play();
    // The burst comes out within Play, before any frame has run.
    ASSERT_EQ(e.ParticleCount(), 200);
    for (const host::Particle& p : e.Particles()) {
        EXPECT_TRUE(Near(p.position, {0, 1, 0}));
        const float speed = p.velocity.Magnitude();
        EXPECT_GE(speed, 2 - 1e-4f);
        EXPECT_LE(speed, 4 + 1e-4f);
        EXPECT_LE(host::Angle(p.velocity, Vector3::Forward()),
                  20 + 1e-3f);  // the cone along the node's forward axis
        EXPECT_GE(p.size, 0.1f);
        EXPECT_LE(p.size, 0.3f);
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.0f);
        EXPECT_EQ(p.color, host::Color(1, 0.5f, 0, 1));
    }
    EXPECT_TRUE(e.IsAlive());
    // After 0.8 s the particles with lifetimes from 0.5 s up to that age are gone and longer ones
    // remain. Two more frames reach 1.2 s, past the longest lifetime of 1 s.
    for (int i = 0; i < 4; ++i)
        t.host.Frame(0.2f);  // Duration 1 s: emission has ended
    EXPECT_GT(e.ParticleCount(), 0);
    EXPECT_LT(e.ParticleCount(), 200);
    t.host.Frame(0.2f);
    t.host.Frame(0.2f);
    EXPECT_EQ(e.ParticleCount(), 0);
    EXPECT_FALSE(e.IsAlive());
}

TEST(ParticleEmitter, GravityAndDragMoveExplicitParticles) {
    test::TestHost t;
    auto& e = Emitter(t, "smoke");
    e.GravityModifier = 0.5f;
    e.Drag = 1;
    host::EmitParams p;
    p.position = {1, 2, 3};
    p.velocity = {4, 0, 0};
    p.startSize = 0.5f;
    p.startLifetime = 10;
    p.startColor = {0.2f, 0.2f, 0.2f, 0.5f};
    // Emit adds a particle with the given values, without Play having been called.
    e.Emit(p);
    e.Simulate(0.1f);
    const host::Particle& q = e.Particles().at(0);
    // v = (v0 + g dt)(1 - drag dt), then x += v dt.
    const Vector3 v = (Vector3{4, 0, 0} + Vector3{0, -9.81f * 0.5f * 0.1f, 0}) * 0.9f;
    // With g halved and dt 0.1, the velocity becomes (3.6, -0.44145, 0). Position uses this new
    // velocity, not the old one, so x moves from 1 to 1.36.
    EXPECT_TRUE(Near(q.velocity, v, 1e-5f));
    EXPECT_TRUE(Near(q.position, Vector3{1, 2, 3} + v * 0.1f, 1e-5f));
    EXPECT_FLOAT_EQ(q.size, 0.5f);
    EXPECT_EQ(q.color, p.startColor);
}

TEST(ParticleEmitter, OverLifetimeCurvesAndLocalSpace) {
    test::TestHost t;
    auto& e = Emitter(t, "puff");
    e.Space = host::SimulationSpace::Local;
    e.SizeOverLifetime = host::Curve::Linear(0, 1, 1, 3);
    e.ColorOverLifetime = host::Gradient::Between({1, 1, 1, 1}, {1, 0, 0, 0});
    host::EmitParams p;
    p.position = {0, 1, 0};
    p.startSize = 2;
    p.startLifetime = 1;
    e.Emit(p);
    e.Simulate(0.5f);
    const host::Particle& q = e.Particles().at(0);
    // At half its life the curve gives 2, which multiplies the start size of 2. The gradient is
    // sampled at the same 0.5.
    EXPECT_FLOAT_EQ(q.size, 4);
    EXPECT_EQ(q.color, host::Color(1, 0.5f, 0.5f, 0.5f));
    // The node moves after the particle was simulated. In local space the particle goes along: (0,
    // 1, 0) turns to (-1, 0, 0) and the offset of 10 makes x 9.
    e.GetNode().SetPosition({10, 0, 0});
    e.GetNode().SetEulerAngles({0, 0, 90});  // local up becomes world -x
    EXPECT_TRUE(Near(e.WorldPosition(q), {9, 0, 0}, 1e-5f));
}

TEST(ParticleEmitter, ChildrenPlayWithTheParentAndTheCapHolds) {
    test::TestHost t;
    auto& parent = Emitter(t, "glass");
    auto& child = Emitter(t, "shards", &parent.GetNode());
    parent.BurstCount = 5;
    child.BurstCount = 50;
    child.MaxParticles = 20;
    parent.Play();
    EXPECT_EQ(parent.ParticleCount(), 5);
    // The child's burst of 50 is cut off at its own limit of 20.
    EXPECT_EQ(child.ParticleCount(), 20);
    parent.Stop(true, true);
    EXPECT_FALSE(parent.IsAlive());
    child.GetNode().SetActive(false);  // an inactive child stays out of it
    parent.Play();
    EXPECT_EQ(child.ParticleCount(), 0);
    // Without children and without a Stop in between, another Play adds a second burst to the
    // living particles: 5 + 5.
    parent.Play(false);
    EXPECT_EQ(parent.ParticleCount(), 10);
}

TEST(ParticleEmitter, RateAndQualityBudgetAndTheSameNumbersEveryRun) {
    // Builds a new host per call, so no particles, random state or quality level carry over
    // between runs. The level is set before the emitter plays.
    auto run = [](int quality) {
        test::TestHost t;
        t.host.Statics<host::QualitySettings>().SetQualityLevel(quality);
        auto& e = Emitter(t, "exhaust");
        e.BurstCount = 0;
        e.RateOverTime = 100;
        e.Looping = true;
        // Lifetimes of 100 s outlast the simulated second, so the particle count equals the number
        // emitted: 10 frames of 0.1 s at 100 per second give 100.
        e.StartLifetimeMin = e.StartLifetimeMax = 100;
        e.Play();
        for (int i = 0; i < 10; ++i)
            t.host.Frame(0.1f);
        std::vector<float> xs;
        for (const host::Particle& p : e.Particles())
            xs.push_back(p.position.x);
        return xs;
    };
    const auto high = run(2);
    EXPECT_EQ(high.size(), 100u);
    // Start positions must be equal float for float, so the random sequence has to begin the same
    // way in a new host.
    EXPECT_EQ(run(2), high);
    EXPECT_EQ(run(0).size(), 25u);  // "Low" emits a quarter
}

}  // namespace
