// What the shipped cars throw off on the shipped proving ground with the real physics: skid marks
// where the tyres slid, the ground's own particles, sparks where the body hits the wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ShippedCar.h"
#include "feedback/CarVFX.h"
#include "feedback/SurfaceEmitters.h"
#include "foundation/DamageableObject.h"
#include "host/core/Host.h"
#include "host/render/Camera.h"
#include "vehicle/Wheel.h"

namespace {

using app_test::kKmh;

class CarEffects : public app_test::ShippedCarFixture<const char*> {
protected:
    Zorvan::CarVFX& Vfx() {
        auto found = Car().GetNode().GetComponentsInChildren<Zorvan::CarVFX>();
        EXPECT_EQ(found.size(), 1u);
        return *found.front();
    }
    // A camera 12 m behind and above the car, looking at it, so the car counts as seen.
    void Watch() {
        host::Node& eye = Session().Host().CreateNode("Watcher");
        eye.AddComponent<host::Camera>();
        eye.SetPosition(Position() + host::Vector3{0, 6, -12});
        eye.LookAt(Position());
    }
    // Every point of every skid mark the car has laid, attached or left on the ground.
    std::vector<host::Vector3> MarkPoints() {
        std::vector<host::Vector3> out;
        host::Node* effects = Vfx().ParentForEffects.Get();
        std::vector<host::TrailRenderer*> trails =
            effects->GetComponentsInChildren<host::TrailRenderer>(true);
        for (const host::Ref<Zorvan::Wheel>& w : Car().Wheels)
            if (host::TrailRenderer* t = Vfx().ActiveTrail(*w)) trails.push_back(t);
        for (host::TrailRenderer* t : trails)
            for (const host::TrailPoint& p : t->Points())
                out.push_back(p.position);
        return out;
    }
};

// Straight, then a handbrake turn: marks lie where a wheel slid and nowhere else, and the turn
// leaves plenty of them.
TEST_P(CarEffects, SkidMarksLieWhereTheWheelsSlid) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam()));
    std::vector<host::Vector3> slid, rolled;
    auto sample = [&] {
        for (const host::Ref<Zorvan::Wheel>& w : Car().Wheels) {
            const host::Vector3 patch = w->WheelView->Position() + w->GetNode().Up() * (0.05f - w->Radius());
            const bool slipping = (w->HasForwardSlip() || w->HasSideSlip()) && w->IsGrounded();
            (slipping ? slid : rolled).push_back(patch);
        }
        return true;
    };
    Inputs().acceleration = 0.6f;
    While(8, [&] { return sample() && Speed() < 70 * kKmh; });
    Inputs().acceleration = 0;
    While(1, sample);
    const std::size_t beforeTurn = slid.size();
    Inputs().handBrake = true;
    Inputs().horizontal = 1;
    While(1.5f, sample);
    Inputs().handBrake = false;
    Inputs().horizontal = 0;
    While(2, sample);
    const std::vector<host::Vector3> marks = MarkPoints();
    auto nearest = [](const std::vector<host::Vector3>& set, const host::Vector3& p) {
        float best = 1e9f;
        for (const host::Vector3& q : set)
            best = std::min(best, host::Distance(p, q));
        return best;
    };
    int astray = 0, ofTheTurn = 0;
    for (const host::Vector3& p : marks) {
        if (nearest(slid, p) > 0.6f) ++astray;
        if (nearest(std::vector<host::Vector3>(slid.begin() + static_cast<long>(beforeTurn), slid.end()), p) <
            0.6f)
            ++ofTheTurn;
    }
    std::printf("[%s] %zu mark points, %d of the turn, %d astray; %d marks made\n", GetParam(), marks.size(),
                ofTheTurn, astray, Vfx().TrailCount());
    EXPECT_EQ(astray, 0);
    EXPECT_GT(ofTheTurn, 20);
}

// A handbrake slide across the gravel patch: the gravel's dust flies, not the asphalt's rubber smoke.
TEST_P(CarEffects, ASlideOnGravelThrowsGravelColouredDust) {
    ASSERT_TRUE(Start(app::CarSession::Pose{{-120, 0.4f, -25}, host::Quaternion::Identity()}, GetParam()));
    Watch();
    Seconds(0.6f);  // the first visibility check
    Car().RB->SetVelocity({0, 0, 45 * kKmh});
    Inputs().handBrake = true;
    Inputs().horizontal = 1;
    Seconds(1);
    host::Host& h = Session().Host();
    auto& emitters = h.Statics<Zorvan::SurfaceEmitters>();
    host::ParticleEmitter* dust = emitters.Get(h, "fx/gravel_dust");
    host::ParticleEmitter* smoke = emitters.Get(h, "fx/tyre_smoke");
    ASSERT_NE(dust, nullptr);
    ASSERT_NE(smoke, nullptr);
    std::printf("[%s] on gravel: %d dust, %d smoke particles\n", GetParam(), dust->ParticleCount(),
                smoke->ParticleCount());
    EXPECT_GT(dust->ParticleCount(), 10);
    EXPECT_EQ(smoke->ParticleCount(), 0);
    for (const host::Particle& p : dust->Particles()) {
        EXPECT_GT(p.startColor.r, p.startColor.b) << "grey-brown, not blue-grey";
        EXPECT_GE(p.startSize, 1) << "never below a metre";
    }
}

// Into the wall at 50 km/h: sparks fly from the contact in the step it happens.
TEST_P(CarEffects, AWallHitThrowsSparksAtTheContact) {
    ASSERT_TRUE(Start(app::CarSession::Pose{{0, 0.3f, 230}, host::Quaternion::Identity()}, GetParam()));
    Watch();
    Seconds(0.6f);  // the first visibility check
    Car().RB->SetVelocity({0, 0, 50 * kKmh});
    host::ParticleEmitter* sparks = nullptr;
    for (host::ParticleEmitter* e : Vfx().GetNode().GetComponentsInChildren<host::ParticleEmitter>(true))
        if (e->GetNode().Name() == "Sparks") sparks = e;
    ASSERT_NE(sparks, nullptr);
    const float t = While(3, [&] { return sparks->ParticleCount() == 0; });
    ASSERT_GT(sparks->ParticleCount(), 0) << "no sparks";
    const float face = 249.5f;
    float farthest = 0;
    for (const host::Particle& p : sparks->Particles())
        farthest = std::max(farthest, std::abs(p.position.z - face));
    std::printf("[%s] sparks after %.2f s, %d of them, within %.2f m of the wall face\n", GetParam(), t,
                sparks->ParticleCount(), farthest);
    EXPECT_LT(farthest, 0.6f);
}

// The engine part's health sets the smoke from under the bonnet: none when whole, light smoke
// below three quarters, heavy below half, the critical smoke on top below a quarter.
TEST_P(CarEffects, TheEngineSmokesMoreAsItWeakens) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam()));
    Watch();
    Zorvan::DamageableObject* engine = Car().EngineDamageableObject.Get();
    ASSERT_NE(engine, nullptr);
    const float full = engine->Health;
    std::vector<host::ParticleEmitter*> smokes;
    for (host::ParticleEmitter* e : Vfx().GetNode().GetComponentsInChildren<host::ParticleEmitter>(true))
        if (e->GetNode().Name().rfind("Smoke", 0) == 0) smokes.push_back(e);
    ASSERT_EQ(smokes.size(), 3u);
    auto smoke = [&] {
        Seconds(1);
        int n = 0;
        for (host::ParticleEmitter* e : smokes)
            if (e->GetNode().ActiveInHierarchy()) n += e->ParticleCount();
        return n;
    };
    std::vector<int> puffs;
    for (float share : {1.0f, 0.7f, 0.4f, 0.2f}) {
        engine->SetDamage(engine->Health - share * full);
        puffs.push_back(smoke());
    }
    std::printf("[%s] smoke particles at 100/70/40/20 %% engine health: %d %d %d %d\n", GetParam(), puffs[0],
                puffs[1], puffs[2], puffs[3]);
    EXPECT_EQ(puffs[0], 0);
    EXPECT_GT(puffs[1], 0);
    EXPECT_GT(puffs[2], puffs[1]);
    EXPECT_GT(puffs[3], puffs[2]);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CarEffects, ::testing::Values("sedan", "hatch"));

}  // namespace
