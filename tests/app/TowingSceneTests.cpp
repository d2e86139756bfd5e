// The shipped trailers behind the shipped sedan on the proving ground, with the real physics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ShippedCar.h"
#include "feedback/CarLighting.h"
#include "feedback/LightObject.h"
#include "foundation/VectorExtentions.h"
#include "host/core/Host.h"
#include "host/physics/ConfigurableJoint.h"
#include "host/physics/SphereCollider.h"
#include "host/reflect/Resources.h"
#include "support/CarFixture.h"
#include "vehicle/TrailerController.h"
#include "vehicle/Wheel.h"

namespace app_test {
namespace {

using Zorvan::TrailerController;

struct TowCase {
    const char* name;
    const char* trailer;
};

class TowingScene : public ShippedCarFixture<TowCase> {
protected:
    [[nodiscard]] bool StartTowing(const char* trailer) {
        if (!Start(Straight(), "sedan")) return false;
        trailer_ = app::CoupleTrailer(Session().Host(), Car(), trailer, "test");
        return trailer_ != nullptr;
    }
    // The trailer parked behind the car with `gap` metres between the coupling points.
    [[nodiscard]] bool StartParked(const char* trailer, float gap) {
        if (!StartTowing(trailer)) return false;
        Car().TryConnectDisconnectTrailer();
        Seconds(0.1f);  // the joint goes at the end of the frame it was given up in
        host::Node& node = trailer_->GetNode();
        node.SetPosition(node.Position() - host::Vector3{0, 0, gap});
        Car().NearestTrailer = nullptr;
        Car().CanConnectTrailer = false;
        Seconds(1);
        return !Car().ConnectedTrailer;
    }
    TrailerController& Trailer() { return *trailer_; }
    float HitchGap() {
        return host::Distance(Car().TrailerConnectorPosition->Position(),
                              Trailer().TrailerConnectorPosition->Position());
    }
    // deg between the car's and the trailer's headings, + with the trailer turned right.
    float HitchAngle() {
        return host::SignedAngle(VectorExtentions::ZeroHeight(Car().GetNode().Forward()),
                                 VectorExtentions::ZeroHeight(Trailer().GetNode().Forward()),
                                 host::Vector3::Up());
    }
    void ReachSpeed(float kmh) {
        Inputs() = {};
        Inputs().acceleration = 1;
        While(60, [&] { return Speed() < kmh * kKmh; });
        Inputs() = {};
    }

private:
    TrailerController* trailer_ = nullptr;
};

TEST_P(TowingScene, ReversingIntoReachCouplesAndTheCouplingPullsIn) {
    ASSERT_TRUE(StartParked(GetParam().trailer, 1.5f));
    int events = 0;
    const host::Subscription counting = Car().OnConnectTrailer.Subscribe([&] { ++events; });
    Car().TryConnectDisconnectTrailer();  // out of reach: nothing to couple
    EXPECT_EQ(events, 0);

    // Back up slowly until the connector is in reach.
    Car().PrevGear();
    Seconds(0.5f);
    Inputs().brakeReverse = 0.15f;
    While(20, [&] { return !Car().CanConnectTrailer; });
    ASSERT_TRUE(Car().CanConnectTrailer);
    ASSERT_EQ(Car().NearestTrailer.Get(), &Trailer());
    // In reach once the car's body meets the connector's 0.6 m sphere, 0.1 m behind its bumper.
    EXPECT_NEAR(HitchGap(), 0.6f, 0.15f);
    Inputs() = {};
    Inputs().handBrake = true;  // and stop
    Seconds(1);

    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(events, 1);
    ASSERT_EQ(Car().ConnectedTrailer.Get(), &Trailer());
    EXPECT_EQ(Trailer().ConnectedToCar.Get(), &Car());
    Step();
    ASSERT_TRUE(Trailer().ConfigurableJoint);
    Inputs() = {};
    Car().NextGear();
    Seconds(4);
    EXPECT_EQ(Trailer().ConfigurableJoint->LinearLimit.Limit, 0);
    EXPECT_LT(HitchGap(), 0.12f);
    EXPECT_EQ(Trailer().TrailerSupportObject->LocalPosition(), Trailer().ConnectedSupportPosition);

    // It follows the car away.
    const host::Vector3 from = Trailer().GetNode().Position();
    Inputs().acceleration = 0.5f;
    Seconds(4);
    EXPECT_GT(host::Distance(from, Trailer().GetNode().Position()), 10);
    EXPECT_LT(HitchGap(), 0.25f);

    // Uncoupled, it stays behind on its brakes while the car drives off and out of reach.
    Inputs() = {};
    Inputs().brakeReverse = 1;
    While(20, [&] { return Speed() > 0.1f; });
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(events, 2);
    EXPECT_FALSE(Car().ConnectedTrailer);
    EXPECT_EQ(Car().NearestTrailer.Get(), &Trailer());
    Step();
    EXPECT_FALSE(Trailer().ConfigurableJoint);
    for (const auto& wheel : Trailer().Wheels)
        EXPECT_EQ(wheel->CurrentBrakeTorque(), wheel->MaxBrakeTorque);
    const host::Vector3 parked = Trailer().GetNode().Position();
    Inputs() = {};
    Inputs().acceleration = 0.5f;
    Seconds(4);
    EXPECT_LT(host::Distance(parked, Trailer().GetNode().Position()), 0.2f);
    EXPECT_FALSE(Car().CanConnectTrailer);
    EXPECT_FALSE(Car().NearestTrailer);
    Seconds(2);
    EXPECT_EQ(Trailer().TrailerSupportObject->LocalPosition(), Trailer().DisconnectedSupportPosition);
}

// The stop from 80 km/h with the trailer's brakes following the pedal lies where the two bodies'
// brakes over their joint mass put it, and well short of the stop with the trailer unbraked. The
// car's tyres (on the anti-lock's edge) hold what they held alone, plus their share of the
// trailer's nose weight.
TEST_P(TowingScene, TheTrailerBrakesWithTheCarAndLengthensTheStopByItsMass) {
    const float v = 80 * kKmh;
    float noseMass = 0;
    auto stop = [&](const char* trailer, bool trailerBrakes, float* brakeShare) {
        if (trailer) {
            EXPECT_TRUE(StartTowing(trailer));
            if (!trailerBrakes)
                for (const auto& wheel : Trailer().Wheels)
                    wheel->MaxBrakeTorque = 0;
            Seconds(1);
            float carried = 0;
            for (const auto& wheel : Trailer().Wheels)
                carried += wheel->GetHit().force / kG;
            noseMass = Trailer().RB->Mass - carried;
        } else {
            EXPECT_TRUE(Start(Straight(), "sedan"));
        }
        ReachSpeed(80);
        Inputs().brakeReverse = 1;
        const host::Vector3 from = Position();
        float share = 0;
        While(30, [&] {
            if (trailer && Trailer().Wheels[0]->MaxBrakeTorque > 0)
                share = std::max(
                    share, Trailer().Wheels[0]->CurrentBrakeTorque() / Trailer().Wheels[0]->MaxBrakeTorque);
            return Speed() > 0.3f;
        });
        if (brakeShare) *brakeShare = share;
        return host::Distance(from, Position());
    };
    const float alone = stop(nullptr, false, nullptr);
    const float carMass = Car().RB->Mass;
    float share = 0;
    const float braked = stop(GetParam().trailer, true, &share);
    EXPECT_FLOAT_EQ(share, 1);  // the full pedal reached the trailer's wheels
    const float mass = Trailer().RB->Mass;
    float trailerBrake = 0;
    for (const auto& wheel : Trailer().Wheels)
        trailerBrake += wheel->MaxBrakeTorque / wheel->Radius();
    const float unbraked = stop(GetParam().trailer, false, nullptr);

    const float carDecel = v * v / (2 * alone);
    const float carGrip = carDecel * (carMass + noseMass);
    const float expected = v * v / (2 * (carGrip + trailerBrake) / (carMass + mass));
    EXPECT_NEAR(braked, expected, 0.1f * expected) << "alone " << alone << " nose " << noseMass;
    EXPECT_NEAR(unbraked, v * v / (2 * carGrip / (carMass + mass)), 0.1f * unbraked) << "nose " << noseMass;
    EXPECT_LT(braked, unbraked - 2);
    EXPECT_GT(braked, alone + 1);
}

// A straight stop keeps the trailer in line; braking hard in a turn on the handbrake folds it.
TEST_P(TowingScene, HardBrakingInATurnCanJackKnifeWhileAStraightStopStaysStraight) {
    auto worstAngle = [&](float steer, bool handBrake) {
        EXPECT_TRUE(StartTowing(GetParam().trailer));
        ReachSpeed(80);
        Inputs().brakeReverse = 1;
        Inputs().horizontal = steer;
        Inputs().handBrake = handBrake;
        float worst = 0;
        While(20, [&] {
            worst = std::max(worst, std::abs(HitchAngle()));
            return Speed() > 0.3f;
        });
        EXPECT_TRUE(Car().ConnectedTrailer);
        EXPECT_LT(HitchGap(), 0.4f);  // still together: no explosion
        return worst;
    };
    EXPECT_LT(worstAngle(0, false), 3);
    EXPECT_GT(worstAngle(0.5f, true), 45);
}

// Coupled at a gap of 0.5 m, the joint's length is pulled in by ConnectSpeed x step (4 %) a step
// and snaps home below 1 cm; the wheels roll free meanwhile and then brake with the car.
TEST_P(TowingScene, TheCouplingLengthShrinksByAShareOfItselfEachStep) {
    ASSERT_TRUE(StartParked(GetParam().trailer, 0.5f));
    // Exactly 0.5 m apart, straight behind.
    host::Node& node = Trailer().GetNode();
    node.SetPosition(node.Position() + Car().TrailerConnectorPosition->Position() -
                     Trailer().TrailerConnectorPosition->Position() - Car().GetNode().Forward() * 0.5f);
    for (const auto& wheel : Trailer().Wheels)
        EXPECT_EQ(wheel->CurrentBrakeTorque(), wheel->MaxBrakeTorque) << "parked: full brake";
    Car().NearestTrailer = &Trailer();
    Car().TryConnectDisconnectTrailer();
    const host::ConfigurableJoint* joint = Trailer().ConfigurableJoint.Get();
    ASSERT_NE(joint, nullptr);
    EXPECT_NEAR(joint->LinearLimit.Limit, 0.5f, 1e-4f);
    float expected = joint->LinearLimit.Limit;
    int steps = 0;
    while (joint->LinearLimit.Limit > 0 && steps < 200) {
        expected = expected < 0.01f ? 0 : expected * (1 - Dt() * Trailer().ConnectSpeed);
        Step();
        ++steps;
        ASSERT_NEAR(joint->LinearLimit.Limit, expected, 1e-5f) << "step " << steps;
        for (const auto& wheel : Trailer().Wheels)
            EXPECT_EQ(wheel->CurrentBrakeTorque(), 0);
    }
    EXPECT_EQ(steps, 97);  // 0.5 x 0.96^96 < 0.01
    Inputs().brakeReverse = 0.4f;
    Step();
    Step();
    for (const auto& wheel : Trailer().Wheels)
        EXPECT_FLOAT_EQ(wheel->CurrentBrakeTorque(), Car().CurrentBrake * wheel->MaxBrakeTorque);
}

// Coupling, uncoupling and coupling again at the connector; what the connector layer's triggers
// do without a trailer, and leaving the connector while coupled.
TEST_P(TowingScene, TheCommandTogglesAndTheConnectorTriggersKeepTrack) {
    ASSERT_TRUE(StartTowing(GetParam().trailer));
    Seconds(0.1f);
    EXPECT_TRUE(Car().CanConnectTrailer);  // the car's body is in the connector's sphere
    int events = 0;
    const host::Subscription counting = Car().OnConnectTrailer.Subscribe([&] { ++events; });
    Car().TryConnectDisconnectTrailer();
    EXPECT_FALSE(Car().ConnectedTrailer);
    EXPECT_EQ(Car().NearestTrailer.Get(), &Trailer());  // still in reach
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(Car().ConnectedTrailer.Get(), &Trailer());
    EXPECT_EQ(events, 2);
    Car().TryConnectDisconnectTrailer();
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(events, 4);
    EXPECT_EQ(Car().ConnectedTrailer.Get(), &Trailer());

    // Leaving a connector while coupled changes nothing.
    host::Collider& connector = *Trailer().TrailerConnectorPosition->GetComponent<host::Collider>();
    Car().OnTriggerExit(connector);
    EXPECT_TRUE(Car().CanConnectTrailer);
    EXPECT_EQ(Car().NearestTrailer.Get(), &Trailer());

    // A trigger on the connector layer on a body without a trailer: in reach of nothing.
    host::Host& h = Session().Host();
    host::Node& post = h.CreateNode("Post");
    post.AddComponent<host::RigidBody>()->IsKinematic = true;
    host::Node& ring = h.CreateNode("Ring", &post);
    ring.SetLayer(Trailer().TrailerConnectorPosition->Layer());
    auto* trigger = ring.AddComponent<host::SphereCollider>();
    trigger->IsTrigger = true;
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(events, 5);
    Car().OnTriggerExit(*trigger);
    EXPECT_FALSE(Car().CanConnectTrailer);
    Car().OnTriggerEnter(*trigger);
    EXPECT_TRUE(Car().CanConnectTrailer);
    EXPECT_FALSE(Car().NearestTrailer);
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(events, 5);
    EXPECT_FALSE(Car().ConnectedTrailer);
    // Off the connector layer, a trigger is nobody's business.
    ring.SetLayer(0);
    Car().OnTriggerExit(*trigger);
    EXPECT_TRUE(Car().CanConnectTrailer);
}

// A coupling torn apart by force uncouples through the car in the next step.
TEST_P(TowingScene, ABrokenCouplingUncouplesThroughTheCar) {
    ASSERT_TRUE(StartTowing(GetParam().trailer));
    Step();
    ASSERT_TRUE(Trailer().ConfigurableJoint);
    int events = 0;
    const host::Subscription counting = Car().OnConnectTrailer.Subscribe([&] { ++events; });
    Trailer().ConfigurableJoint->BreakForce = 200;  // N: a tug pulls it apart
    Inputs().acceleration = 1;
    While(3, [&] { return Car().ConnectedTrailer; });
    EXPECT_FALSE(Car().ConnectedTrailer);
    EXPECT_FALSE(Trailer().ConnectedToCar);
    EXPECT_EQ(events, 1);
    Inputs() = {};
    Seconds(2);
    for (const auto& wheel : Trailer().Wheels)
        EXPECT_EQ(wheel->CurrentBrakeTorque(), wheel->MaxBrakeTorque);
}

// Coupled, the trailer's lamps follow the car's brake and indicators; unhooked, they go dark.
TEST_P(TowingScene, TheTrailersLampsMirrorTheCarsWhileCoupled) {
    ASSERT_TRUE(StartTowing(GetParam().trailer));
    Seconds(0.1f);
    Zorvan::CarLighting* car = Car().GetNode().GetComponent<Zorvan::CarLighting>();
    Zorvan::CarLighting* trailer = Trailer().GetNode().GetComponent<Zorvan::CarLighting>();
    ASSERT_NE(car, nullptr);
    ASSERT_NE(trailer, nullptr);
    EXPECT_EQ(car->AdditionalLighting(), trailer);
    ASSERT_FALSE(trailer->BrakeLights.empty());
    ASSERT_FALSE(trailer->LeftTurnLights.empty());
    auto lit = [](const std::vector<host::Ref<Zorvan::LightObject>>& lamps) {
        return std::all_of(lamps.begin(), lamps.end(), [](const auto& lamp) { return lamp->LightIsOn(); });
    };
    ReachSpeed(30);
    Inputs().brakeReverse = 1;
    Seconds(0.2f);
    EXPECT_GT(Car().CurrentBrake, 0);
    EXPECT_TRUE(lit(trailer->BrakeLights));
    Inputs() = {};
    Seconds(0.2f);
    EXPECT_FALSE(lit(trailer->BrakeLights));
    car->TurnsEnable(Zorvan::TurnsStates::Left);
    Seconds(0.1f);
    EXPECT_TRUE(lit(trailer->LeftTurnLights));
    EXPECT_FALSE(lit(trailer->RightTurnLights));

    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(car->AdditionalLighting(), nullptr);
    Seconds(0.1f);
    for (const auto* group : {&trailer->BrakeLights, &trailer->LeftTurnLights, &trailer->RightTurnLights})
        for (const auto& lamp : *group)
            EXPECT_FALSE(lamp->LightIsOn());
    Car().TryConnectDisconnectTrailer();
    EXPECT_EQ(car->AdditionalLighting(), trailer);
}

INSTANTIATE_TEST_SUITE_P(Trailers, TowingScene,
                         ::testing::Values(TowCase{"box", "trailer_box"}, TowCase{"car", "trailer_car"}),
                         test::CaseName{});

}  // namespace
}  // namespace app_test
