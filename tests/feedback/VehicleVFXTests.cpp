// The wheel, collision and engine effects of a vehicle, on a test car whose wheel contacts the test
// dictates: the skid-mark pool, what a hidden car or a dead wheel shows, which collision effect a
// hit picks, and the engine smoke by health.

#include <gtest/gtest.h>

#include <vector>

#include "feedback/CarVFX.h"
#include "feedback/SurfaceEmitters.h"
#include "foundation/DamageableObject.h"
#include "host/physics/Collision.h"
#include "host/reflect/Resources.h"
#include "host/render/RegisterRenderComponents.h"
#include "support/CarFixture.h"

namespace {

using Zorvan::CarVFX;

// Serves one template, "test/slip": an emitter authored at a size of 0.3 m and a life of 1 s.
class SlipResources final : public host::Resources {
public:
    explicit SlipResources(host::Host& h) : Resources(h) {}
    bool HasTemplate(std::string_view key) const override { return key == "test/slip"; }
    host::Node* InstantiateTemplate(std::string_view key, host::Node* parent, const host::Vector3*,
                                    const host::Quaternion*) override {
        if (key != "test/slip") return nullptr;
        host::Host::AwakeBatch batch(host_);
        host::Node& n = host_.CreateNode("Slip", parent);
        auto* e = n.AddComponent<host::ParticleEmitter>();
        e->StartSizeMin = e->StartSizeMax = 0.3f;
        e->StartLifetimeMin = e->StartLifetimeMax = 1;
        e->StartColor = {0.2f, 0.3f, 0.4f, 0.5f};
        return &n;
    }
    const std::vector<std::string>& SceneNames() const override { return none_; }

protected:
    std::shared_ptr<void> LoadData(std::type_index, std::string_view) override { return nullptr; }

private:
    std::vector<std::string> none_;
};

// The test car with effects: a skid-mark template, two collision emitters in bands, one exhaust,
// boost and backfire emitter, the three smokes and an engine part.
class Effects : public ::testing::Test {
protected:
    test::CarFixture f{false};
    test::TestCar car;
    CarVFX* vfx = nullptr;
    host::TrailRenderer* trailRef = nullptr;
    host::ParticleEmitter* defaultHit = nullptr;
    host::ParticleEmitter* hard = nullptr;
    host::ParticleEmitter* exhaust = nullptr;
    host::ParticleEmitter* boost = nullptr;
    host::ParticleEmitter* backfire = nullptr;
    host::ParticleEmitter* smoke[3] = {};  // 75, 50, 25
    Zorvan::DamageableObject* engine = nullptr;
    host::ParticleEmitter* slip = nullptr;  // the default ground's slip effect

    void SetUp() override { Build(); }

    host::ParticleEmitter* Emitter(const char* name, host::Node& parent) {
        return f.t.host.CreateNode(name, &parent).AddComponent<host::ParticleEmitter>();
    }
    void Build(bool withCar = true) {
        host::Host& h = f.t.host;
        if (!h.Service<host::Resources>()) h.Install<host::Resources>(std::make_unique<SlipResources>(h));
        host::RegisterRenderComponents(f.t.Registry());  // the skid marks are clones
        car = f.BuildCar();
        host::Host::AwakeBatch batch(h);
        engine = h.CreateNode("Engine", car.root).AddComponent<Zorvan::DamageableObject>();
        car.car->EngineDamageableObject = engine;
        host::Node& fx = h.CreateNode("Effects", withCar ? car.root : nullptr);
        vfx = fx.AddComponent<CarVFX>();
        trailRef = h.CreateNode("Skid", &fx).AddComponent<host::TrailRenderer>();
        trailRef->Time = 2;
        trailRef->MinVertexDistance = 0.01f;
        vfx->TrailRef = trailRef;
        defaultHit = Emitter("Default", fx);
        hard = Emitter("Hard", fx);
        vfx->DefaultCollisionParticles = defaultHit;
        vfx->CollisionParticlesList = {{hard, 1 << 0, 5, 15}};
        exhaust = Emitter("Exhaust", fx);
        boost = Emitter("Boost", fx);
        backfire = Emitter("Backfire", fx);
        vfx->ExhaustParticles = {exhaust};
        vfx->BoostParticles = {boost};
        vfx->BackFireParticles = {backfire};
        for (int i = 0; i < 3; ++i)
            smoke[i] = Emitter("Smoke", fx);
        vfx->EngineHealth75Particles = smoke[0];
        vfx->EngineHealth50Particles = smoke[1];
        vfx->EngineHealth25Particles = smoke[2];
        // A slip effect on the default ground, from a template of the test's own.
        Zorvan::GroundDetection::Instance()->DefaultGroundConfig.SlipParticles = "test/slip";
    }
    void Slide(int wheel, bool sliding) { car.Scripted(wheel).Touch(0, sliding ? 3.f : 0.f); }
    void AllSlide(bool sliding) {
        for (int i = 0; i < 4; ++i)
            Slide(i, sliding);
    }
    void Seen(bool seen) { car.body->MarkVisibility(seen); }
    // Past the first visibility check, every wheel on the ground, nothing sliding.
    void Settle(bool seen = true) {
        Seen(seen);
        AllSlide(false);
        f.Steps(30);
    }
};

TEST_F(Effects, ASkidMarkIsLetGoWhereItEndsAndAFreshOneStartsTheNextSlide) {
    Settle();
    Slide(2, true);
    f.Steps(10);
    host::TrailRenderer* first = vfx->ActiveTrail(*car.wheels[2]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(vfx->ActiveTrail(*car.wheels[0]), nullptr) << "only the sliding wheel marks";
    EXPECT_EQ(first->GetNode().Parent(), &car.wheels[2]->GetNode());

    Slide(2, false);
    f.Steps(5);
    EXPECT_EQ(vfx->ActiveTrail(*car.wheels[2]), nullptr);
    EXPECT_EQ(first->GetNode().Parent(), vfx->ParentForEffects.Get()) << "left on the ground";
    EXPECT_TRUE(first->GetNode().ActiveSelf()) << "still fading";

    Slide(2, true);
    f.Steps(5);
    host::TrailRenderer* second = vfx->ActiveTrail(*car.wheels[2]);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "the fading one is not taken back";
    EXPECT_EQ(vfx->TrailCount(), 2);

    // After its fade time the first is pooled, hidden and empty, and the next slide reuses it.
    Slide(2, false);
    f.Steps(static_cast<int>(2.2f / f.Dt()));
    EXPECT_EQ(vfx->FreeTrails().size(), 2u);
    EXPECT_FALSE(first->GetNode().ActiveSelf());
    EXPECT_EQ(first->PositionCount(), 0);
    Slide(1, true);
    f.Steps(5);
    EXPECT_EQ(vfx->ActiveTrail(*car.wheels[1]), first);
    EXPECT_EQ(vfx->TrailCount(), 2) << "no new mark while one is pooled";
}

TEST_F(Effects, ResettingTheCarLetsGoOfEveryMark) {
    Settle();
    AllSlide(true);
    f.Steps(5);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(vfx->ActiveTrail(*car.wheels[i]), nullptr);
    car.car->ResetVehicle();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vfx->ActiveTrail(*car.wheels[i]), nullptr);
    EXPECT_EQ(vfx->ParentForEffects->GetComponentsInChildren<host::TrailRenderer>().size(), 4u);
}

// Only a seen car and a live wheel throw particles; a hidden car still marks, a dead wheel does not.
TEST_F(Effects, ParticlesNeedASeenCarAndALiveWheelMarksOnlyALiveOne) {
    struct Case {
        const char* name;
        bool seen;
        bool dead;
        bool particles;
        bool mark;
    };
    host::Host& h = f.t.host;
    for (const Case& c : {Case{"seen", true, false, true, true}, Case{"hidden", false, false, false, true},
                          Case{"dead wheel", true, true, false, false}}) {
        SCOPED_TRACE(c.name);
        Settle(c.seen);  // long enough for the next visibility check
        if (c.dead) car.wheels[2]->Kill();
        host::ParticleEmitter* e = h.Statics<Zorvan::SurfaceEmitters>().Get(h, "test/slip");
        if (e) e->Clear();
        Slide(2, true);
        f.Steps(5);
        EXPECT_EQ(e && e->ParticleCount() > 0, c.particles);
        EXPECT_EQ(vfx->ActiveTrail(*car.wheels[2]) != nullptr, c.mark);
    }
}

// One particle per wheel and frame from the ground's effect, scaled by one draw for the frame but
// never below a metre across, with the emitter's own colour and at the wheel's foot.
TEST_F(Effects, AWheelParticleIsAtLeastAMetreAcrossAndTakesTheEmittersColour) {
    Settle();
    AllSlide(true);
    f.Steps(1);
    host::Host& h = f.t.host;
    host::ParticleEmitter* e = h.Statics<Zorvan::SurfaceEmitters>().Get(h, "test/slip");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ParticleCount(), 4);
    for (const host::Particle& p : e->Particles()) {
        EXPECT_FLOAT_EQ(p.startSize, 1);
        EXPECT_LE(p.lifetime, 1);
        EXPECT_FLOAT_EQ(p.startColor.b, 0.4f);
    }
    EXPECT_FLOAT_EQ(e->Particles()[0].lifetime, e->Particles()[3].lifetime) << "one draw per frame";
}

// The closing speed along the normal picks the band: head-on at 10 m/s is a hard hit, the same
// speed at a glance is not; another layer or a hit inside the rate limit is the default or nothing.
TEST_F(Effects, AHitPicksItsEffectByLayerAndClosingSpeedAlongTheNormal) {
    Settle();
    struct Case {
        const char* name;
        host::Vector3 velocity;
        int layer;
        bool hardBand;
    };
    const Case cases[] = {
        {"head-on 10", {0, 0, -10}, 0, true},
        {"glancing 10", {9.8f, 0, -2}, 0, false},
        {"head-on 20", {0, 0, -20}, 0, false},
        {"head-on 10, other layer", {0, 0, -10}, 3, false},
    };
    for (const Case& c : cases) {
        host::ContactPoint contact;
        contact.point = {0.3f, 0.5f, 2.1f};
        contact.normal = {0, 0, -1};
        host::Collision hit;
        hit.contacts = std::span<const host::ContactPoint>(&contact, 1);
        hit.relativeVelocity = c.velocity;
        hit.layer = c.layer;
        for (host::ParticleEmitter* e : {defaultHit, hard})
            e->Clear();
        f.Steps(10);  // past the rate limit
        vfx->PlayCollisionParticles(*car.car, hit);
        host::ParticleEmitter* played = c.hardBand ? hard : defaultHit;
        EXPECT_GT(played->ParticleCount(), 0) << c.name;
        EXPECT_EQ((played == hard ? defaultHit : hard)->ParticleCount(), 0) << c.name;
        EXPECT_NEAR(played->GetNode().Position().z, 2.1f, 1e-4f) << c.name << ": at the contact";
        played->Clear();
        vfx->PlayCollisionParticles(*car.car, hit);
        EXPECT_EQ(played->ParticleCount(), 0) << c.name << ": within MinTimeBetweenCollisions";
    }
}

TEST_F(Effects, EngineSmokeFollowsTheEnginesHealth) {
    struct Case {
        float health;
        bool light, heavy, critical;
    };
    for (const Case& c :
         {Case{100, false, false, false}, Case{75, true, false, false}, Case{60, true, false, false},
          Case{50, false, true, false}, Case{20, false, true, true}, Case{0, false, true, true}}) {
        engine->SetDamage(engine->Health - c.health);
        EXPECT_EQ(smoke[0]->GetNode().ActiveSelf(), c.light) << c.health;
        EXPECT_EQ(smoke[1]->GetNode().ActiveSelf(), c.heavy) << c.health;
        EXPECT_EQ(smoke[2]->GetNode().ActiveSelf(), c.critical) << c.health;
    }
}

TEST_F(Effects, ExhaustUnderLoadBoostFlameWhileBoostingAndAFlamePerBackfire) {
    Settle();
    car.car->EngineLoad = 0.05f;
    car.car->InBoost = true;
    car.car->CurrentAcceleration = 0;
    vfx->Update();
    EXPECT_EQ(exhaust->ParticleCount(), 0) << "idling";
    EXPECT_EQ(boost->ParticleCount(), 0) << "boost without throttle";
    car.car->EngineLoad = 0.5f;
    car.car->CurrentAcceleration = 1;
    vfx->Update();
    EXPECT_EQ(exhaust->ParticleCount(), 1);
    EXPECT_EQ(boost->ParticleCount(), 1);
    car.car->BackFireAction.SafeInvoke();
    EXPECT_EQ(backfire->ParticleCount(), 1);
}

TEST(VehicleVFXTest, WithoutAVehicleAboveItLogsAndStaysOff) {
    test::TestHost t;
    auto* vfx = t.host.CreateNode("Loose").AddComponent<Zorvan::VehicleVFX>();
    EXPECT_FALSE(vfx->Enabled());
    EXPECT_EQ(t.Errors(), std::vector<std::string>{"[Loose] VehicleVFX without VehicleController in parent"});

    // A car's effects on a vehicle that is no car.
    test::CarFixture f(false);
    test::Vehicle v = f.BuildVehicle();
    auto* carFx = f.t.host.CreateNode("Fx", v.root).AddComponent<CarVFX>();
    EXPECT_FALSE(carFx->Enabled());
    EXPECT_EQ(f.t.Errors(), std::vector<std::string>{"[Fx] VehicleVFX without VehicleController in parent"});
}

}  // namespace
