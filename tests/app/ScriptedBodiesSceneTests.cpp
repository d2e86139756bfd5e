// Downforce, the moving deck and the sweeping bar of the proving ground acting on the shipped
// sedan, with the real physics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ShippedCar.h"
#include "host/core/Host.h"
#include "host/core/Scene.h"
#include "host/physics/RigidBody.h"
#include "vehicle/AerodynamicForce.h"

namespace app_test {
namespace {

class ScriptedBodiesScene : public ShippedCarFixture<int> {
protected:
    host::Node* Root(const char* name) {
        host::Scene& scene = Session().Host().ActiveScene();
        for (std::size_t i = 0; i < scene.RootCount(); ++i)
            if (scene.GetRoot(i).Name() == name) return &scene.GetRoot(i);
        return nullptr;
    }
    // The most lateral acceleration (g) held for a second at `kmh`, the wheel wound on slowly
    // while the throttle holds the speed.
    float CorneringAt(float kmh) {
        ReachSpeedStraight(kmh);
        float best = 0, sum = 0, time = 0;
        for (float t = 0; t < 30; t += Dt()) {
            Inputs().horizontal = std::min(1.0f, t / 30);
            Inputs().acceleration = Speed() < kmh * kKmh ? 1.0f : 0.3f;
            Step();
            if (Speed() < (kmh - 5) * kKmh) break;  // it could not hold the speed any more
            sum += Speed() * Car().RB->AngularVelocity().y / kG;
            time += Dt();
            if (time >= 1) {
                best = std::max(best, sum * Dt() / time);
                sum = time = 0;
            }
        }
        return best;
    }
    void ReachSpeedStraight(float kmh) {
        Inputs() = {};
        Inputs().acceleration = 1;
        While(60, [&] { return Speed() < kmh * kKmh; });
    }
};

// A wing pressing the sedan down by a third of its weight at 150 km/h lets it corner harder there.
TEST_F(ScriptedBodiesScene, DownforceRaisesTheCorneringGripAtSpeed) {
    ASSERT_TRUE(Start(Straight(), "sedan"));
    const float plain = CorneringAt(150);
    ASSERT_TRUE(Start(Straight(), "sedan"));
    host::Node& wing = Session().Host().CreateNode("Wing", &Car().GetNode());
    wing.SetLocalPosition(Car().COM->LocalPosition());
    auto* aero = wing.AddComponent<Zorvan::AerodynamicForce>();
    aero->MaxUpForce = -Car().RB->Mass * kG / 3;
    aero->MaxSpeed = 150 * kKmh;
    const float winged = CorneringAt(150);
    EXPECT_GT(plain, 0.7f);
    EXPECT_GT(winged, plain + 0.1f) << "plain " << plain;
}

TEST_F(ScriptedBodiesScene, TheMovingDeckCarriesAParkedCar) {
    ASSERT_TRUE(Start(Straight(), "sedan", 0));
    host::Node* deck = Root("MovingPlatform");
    ASSERT_NE(deck, nullptr);
    // Parked on the deck, away from its ends.
    ASSERT_TRUE(Start(app::CarSession::Pose{deck->Position() + host::Vector3{0, 0.4f, 0}, {}}, "sedan"));
    deck = Root("MovingPlatform");
    Inputs().handBrake = true;
    const host::Vector3 car0 = Position(), deck0 = deck->Position();
    Seconds(3);
    const host::Vector3 carried = Position() - car0, moved = deck->Position() - deck0;
    EXPECT_GT(moved.Magnitude(), 4);
    EXPECT_LT(host::Distance(carried, moved), 0.15f) << "deck " << moved.x << " car " << carried.x;
    EXPECT_GT(Car().GetNode().Up().y, 0.99f);
}

TEST_F(ScriptedBodiesScene, TheSweepingBarPushesACarAwayWithoutFlingingItOrPassingThrough) {
    ASSERT_TRUE(Start(Straight(), "sedan", 0));
    host::Node* bar = Root("SpinningBar");
    ASSERT_NE(bar, nullptr);
    const host::Vector3 hub = bar->Position();
    // Parked across the sweep, 4 m out, a quarter turn ahead of the bar.
    ASSERT_TRUE(
        Start(app::CarSession::Pose{hub + bar->Rotation() * host::Vector3{0, -0.3f, 4}, {}}, "sedan", 0.2f));
    bar = Root("SpinningBar");
    const host::Vector3 parked = Position();
    float fastest = 0, highest = 0;
    int sideFlips = 0;
    float side = 0;
    for (float t = 0; t < 12; t += Dt()) {
        Step();
        fastest = std::max(fastest, Speed());
        highest = std::max(highest, Position().y);
        const host::Vector3 local = bar->InverseTransformPoint(Position());
        const bool inSweep = std::abs(local.x) < 6.5f;
        if (inSweep && side != 0 && local.z * side < 0) ++sideFlips;
        if (inSweep) side = local.z;
    }
    EXPECT_GT(host::Distance(parked, Position()), 4) << "pushed away";
    EXPECT_LT(fastest, 12);
    EXPECT_LT(highest, 1.5f);
    EXPECT_EQ(sideFlips, 0) << "the bar passed through the car";
    EXPECT_GT(Car().GetNode().Up().y, 0.8f);
}

}  // namespace
}  // namespace app_test
