// The shipped motorbike on the proving ground, with the real physics.

#include <gtest/gtest.h>

#include <cmath>

#include "ShippedCar.h"
#include "host/physics/RigidBody.h"
#include "host/render/Camera.h"
#include "vehicle/BikeController.h"
#include "vehicle/Wheel.h"

namespace app_test {
namespace {

using Zorvan::BikeController;

class MotorbikeScene : public ShippedCarFixture<int> {
protected:
    [[nodiscard]] bool StartBike(std::optional<app::CarSession::Pose> pose = Straight()) {
        if (!Start(pose, "motorbike")) return false;
        bike_ = dynamic_cast<BikeController*>(&Car());
        if (bike_) crashes_ = bike_->OnCrashAction.Subscribe([this] { ++crashCount_; });
        return bike_ != nullptr;
    }
    BikeController& Bike() { return *bike_; }
    int Crashes() const { return crashCount_; }
    float UpY() { return Bike().GetNode().Up().y; }
    // Throttle held to `speed` (m/s) with the bars at `steer` for `seconds`.
    void Ride(float speed, float steer, float seconds) {
        for (long i = std::lround(seconds / Dt()); i > 0; --i) {
            Inputs().acceleration = Speed() < speed ? std::min(1.0f, (speed - Speed()) * 0.5f + 0.1f) : 0;
            Inputs().horizontal = steer;
            Step();
        }
    }

private:
    BikeController* bike_ = nullptr;
    host::Subscription crashes_;
    int crashCount_ = 0;
};

TEST_F(MotorbikeScene, LeansIntoTheTurnInProportionToSpeedAndSteering) {
    struct Turn {
        float speed, steer;
    };
    float previous = 0;
    for (const Turn ride : {Turn{8, 0.3f}, Turn{8, 0.6f}, Turn{16, 0.6f}, Turn{16, 1.0f}}) {
        ASSERT_TRUE(StartBike());
        Ride(ride.speed, 0, 8);
        Ride(ride.speed, ride.steer, 4);
        const float lean = Bike().CurrentLean();
        SCOPED_TRACE(testing::Message()
                     << "speed " << ride.speed << " steer " << ride.steer << " lean " << lean);
        EXPECT_NEAR(lean, Bike().TargetLean(), 2);
        EXPECT_LT(lean, previous - 2);  // right side down, further with speed x steering
        EXPECT_GT(YawRate(), 5);        // turning right
        EXPECT_FALSE(Bike().InCrash());
        previous = lean;
        // Bars straight again, it comes back upright.
        Ride(ride.speed, 0, 3);
        EXPECT_NEAR(Bike().CurrentLean(), 0, 1.5f);
    }
    EXPECT_LT(previous, -25);
}

TEST_F(MotorbikeScene, StaysUpAtSpeedAndBacksUpAtAWalkingPace) {
    ASSERT_TRUE(StartBike());
    Inputs().acceleration = 1;
    While(30, [&] { return Speed() < 100 * kKmh; });
    Inputs() = {};
    Inputs().acceleration = 0.5f;
    Seconds(8);
    EXPECT_GT(Speed(), 80 * kKmh);
    EXPECT_GT(UpY(), 0.999f);
    EXPECT_EQ(Crashes(), 0);

    Inputs() = {};
    Inputs().brakeReverse = 1;
    While(30, [&] { return Speed() > 0.2f; });
    Bike().PrevGear();
    float largestChange = 0, previous = 0;
    for (int i = 0; i < 200; ++i) {
        Step();
        const float v = Bike().GetNode().InverseTransformDirection(Bike().RB->Velocity()).z;
        largestChange = std::max(largestChange, std::abs(v - previous) / Dt());
        previous = v;
    }
    EXPECT_NEAR(previous, -Bike().Bike.TargetReverseSpeed, 0.05f);
    EXPECT_LT(largestChange, BikeController::ReverseAcceleration + 0.5f);
    EXPECT_GT(UpY(), 0.999f);
}

TEST_F(MotorbikeScene, AJoltCrashesItOnceAndItFallsUntilReset) {
    ASSERT_TRUE(StartBike());
    Ride(15, 0, 6);
    // A side blow: 12 m/s of change within one step.
    Bike().RB->SetVelocity(Bike().RB->Velocity() + Bike().GetNode().Right() * 12);
    Step();
    Step();
    EXPECT_TRUE(Bike().InCrash());
    EXPECT_TRUE(Bike().BlockControl);
    EXPECT_EQ(Crashes(), 1);
    Inputs().acceleration = 1;
    Seconds(5);
    EXPECT_EQ(Crashes(), 1);
    EXPECT_LT(UpY(), 0.5f);  // on its side
    EXPECT_LT(Speed(), 1);   // and the throttle does nothing

    Bike().ResetVehicle();
    EXPECT_FALSE(Bike().InCrash());
    EXPECT_FALSE(Bike().BlockControl);
    Seconds(3);
    EXPECT_GT(UpY(), 0.99f);
    Seconds(3);
    EXPECT_GT(Speed(), 8);  // riding again
    EXPECT_GT(UpY(), 0.99f);
    EXPECT_EQ(Crashes(), 1);
}

// Nudged into a roll, a bike recovers; one that has lost a wheel gets no help and falls, without
// counting as a crash.
TEST_F(MotorbikeScene, LosingAWheelLetsItFallWithoutACrash) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "rear wheel dead" : "both wheels");
        ASSERT_TRUE(StartBike());
        Ride(10, 0, 3);
        if (lost) Bike().RearWheel()->Health = 0;
        Bike().RB->SetAngularVelocity(Bike().GetNode().Forward() * 0.5f);
        Inputs() = {};
        Seconds(4);
        EXPECT_EQ(UpY() > 0.99f, !lost);
        EXPECT_FALSE(Bike().InCrash());
        EXPECT_EQ(Crashes(), 0);
    }
}

TEST_F(MotorbikeScene, RollingBackFastCrashesOnTheGroundButNotInTheAir) {
    ASSERT_TRUE(StartBike());
    Bike().RB->SetVelocity(Bike().GetNode().Forward() * -4.5f);
    Seconds(0.2f);
    EXPECT_FALSE(Bike().InCrash());
    Bike().RB->SetVelocity(Bike().GetNode().Forward() * -5.5f);
    Step();
    Step();
    EXPECT_TRUE(Bike().InCrash());

    ASSERT_TRUE(StartBike(app::CarSession::Pose{{0, 60, 300}, host::Quaternion::Identity()}));
    Bike().RB->SetVelocity(Bike().RB->Velocity() - Bike().GetNode().Forward() * 6);
    Seconds(0.5f);
    EXPECT_FALSE(Bike().VehicleIsGrounded);
    EXPECT_FALSE(Bike().InCrash());
}

TEST_F(MotorbikeScene, LeaningMovesTheWeightAndTheSwingArmGetsAPivot) {
    ASSERT_TRUE(StartBike());
    // The swing arm was given a pivot of its own, where it was, keeping its pose.
    ASSERT_TRUE(Bike().RearForkParent);
    EXPECT_EQ(Bike().RearForkParent->Name(), Bike().RearFork->Name() + "_Parent");
    EXPECT_EQ(Bike().RearFork->Parent(), Bike().RearForkParent.Get());
    EXPECT_EQ(Bike().RearFork->LocalPosition(), (host::Vector3{0, 0, 0}));
    Inputs().pitch = 1;
    Seconds(0.1f);
    EXPECT_LT(host::Distance(Bike().RB->CenterOfMass(), Bike().FrontComPosition->LocalPosition()), 1e-4f);
    Inputs().pitch = -1;
    Seconds(0.1f);
    EXPECT_LT(host::Distance(Bike().RB->CenterOfMass(), Bike().RearComPosition->LocalPosition()), 1e-4f);
    Inputs().pitch = 0;
    Seconds(0.1f);
    EXPECT_LT(host::Distance(Bike().RB->CenterOfMass(), Bike().COM->LocalPosition()), 1e-4f);
}

// Seen by a camera, the handlebar turns with the steering, the fork legs follow the front wheel's
// travel and the swing arm swings with the rear wheel's.
TEST_F(MotorbikeScene, TheHandlebarForkAndSwingArmFollowTheWheels) {
    ASSERT_TRUE(StartBike());
    host::Node& eye = Session().Host().CreateNode("Watcher");
    eye.AddComponent<host::Camera>();
    eye.SetPosition(Position() + host::Vector3{4, 1.5f, 0});
    eye.LookAt(Position());
    Seconds(1);
    ASSERT_TRUE(Bike().VehicleIsVisible());
    const host::Vector3 forkRest = Bike().FrontFork->LocalPosition();
    const host::Quaternion armRest = Bike().RearFork->LocalRotation();

    Inputs().horizontal = -1;
    Seconds(1);
    ASSERT_LT(Bike().CurrentSteerAngle, -10);
    EXPECT_LT(host::Angle(Bike().Handlebar->LocalRotation(),
                          Bike().HandlebarAwakeRotation *
                              host::Quaternion::AngleAxis(Bike().CurrentSteerAngle, host::Vector3::Up())),
              0.5f);
    Inputs() = {};

    // Pressed down 8 cm, both suspensions compress: the fork slides up, the arm swings up.
    const float load = Bike().RB->Mass * kG * 2;
    for (int i = 0; i < 30; ++i) {
        Bike().RB->AddForce({0, -load, 0});
        Step();
    }
    const Zorvan::Wheel& front = *Bike().FrontWheel();
    const host::Vector3 travel = front.GetNode().InverseTransformPoint(front.Position());
    EXPECT_NEAR(Bike().FrontFork->LocalPosition().y, Bike().FrontForkAwakePosition.y + travel.y, 0.02f);
    EXPECT_GT(Bike().FrontFork->LocalPosition().y, forkRest.y + 0.02f);
    EXPECT_GT(host::Angle(Bike().RearFork->LocalRotation(), armRest), 1);
}

}  // namespace
}  // namespace app_test
