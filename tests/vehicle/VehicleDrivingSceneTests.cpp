/*
 * Runs whole cars in a physics world over many steps and checks the outcome: standing, driving,
 * braking, colliding, turning over, losing a wheel and leaning. The scenes first let the car
 * settle where the starting contact matters, then act on it through the controller, its wheels or
 * its body. The results come from a simulation, so positions and speeds are mostly compared with
 * tolerances or limits, while values that are set outright are compared exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/math/Quaternion.h"
#include "host/physics/Collision.h"
#include "support/CarFixture.h"

namespace vehicle_test {
namespace {

using test::CarFixture;
using test::Vehicle;

using host::Quaternion;
using host::Vector3;

// Pushes its body down at a point of the body's frame, every physics step.
class Pusher final : public host::Component {
public:
    using host::Component::Component;
    Vector3 localPoint;
    float force = 0;  // N
    void FixedUpdate() override {
        auto* rb = GetNode().GetComponent<host::RigidBody>();
        // The force points down in the world, but its point is converted anew in each step, so it
        // stays on the same spot of the body as the car leans. The node must carry a RigidBody.
        rb->AddForceAtPosition(Vector3::Down() * force, GetNode().TransformPoint(localPoint));
    }
};

TEST(VehicleBodyScene, RestingCarStandsOnItsWheels) {
    CarFixture s(true);
    Vehicle car = s.BuildVehicle();
    s.Steps(150);
    EXPECT_TRUE(car.vehicle->VehicleIsGrounded);
    EXPECT_LT(car.vehicle->CurrentSpeed, 0.05f);
    EXPECT_EQ(car.vehicle->VehicleDirection(), 0);
    for (Zorvan::Wheel* w : car.wheels) {
        EXPECT_TRUE(w->IsGrounded());
        // The spring's target position is the rest point: half the travel.
        EXPECT_NEAR(w->SuspensionPos(), 0.5f, 0.1f) << w->GetNode().Name();
        // Unlike the position, which may settle a little off the middle, the change per step must
        // vanish once the spring has come to rest.
        EXPECT_NEAR(w->SuspensionPosDiff(), 0, 1e-3f);
        EXPECT_EQ(w->CurrentGroundConfig(), s.DefaultConfig());
        EXPECT_NEAR(w->HitPoint().y, 0, 1e-3f);
        EXPECT_LT(w->SlipNormalized(), 0.5f);
    }
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

TEST(VehicleBodyScene, DrivesForwardAndBrakesToAStop) {
    CarFixture s(true);
    Vehicle car = s.BuildVehicle();
    // The car settles first, so that the wheels have contact when the torque arrives.
    s.Steps(50);
    for (int i = 0; i < 100; ++i) {
        // All four wheels get the command unforced, and each decides by its DriveWheel flag. The
        // front colliders must therefore still read 0 afterwards.
        for (Zorvan::Wheel* w : car.wheels)
            w->SetMotorTorque(300, false);  // the rear wheels drive
        s.Steps(1);
    }
    EXPECT_GT(car.vehicle->CurrentSpeed, 2);
    EXPECT_NEAR(car.vehicle->VelocityAngle, 0, 2);
    EXPECT_EQ(car.vehicle->VehicleDirection(), 1);
    EXPECT_GT(car.wheels[2]->RPM(), 0);
    EXPECT_EQ(car.colliders[0]->MotorTorque(), 0) << "front wheels do not drive";

    for (Zorvan::Wheel* w : car.wheels) {
        // Forcing the zero clears the torque on every wheel, whether it drives or not.
        w->SetMotorTorque(0, true);
        w->SetBrakeTorque(1);
    }
    s.Steps(200);
    EXPECT_LT(car.vehicle->CurrentSpeed, 0.05f);
    // The brake closes 4 % of the remaining gap in each step. After 200 steps 0.96^200 of 1000 is
    // left, about 0.3, which is within the tolerance of 1.
    EXPECT_NEAR(car.colliders[0]->BrakeTorque(), 1000, 1);
}

TEST(VehicleBodyScene, ContactsRaiseCollisionAndStayEvents) {
    CarFixture s(true);
    Vehicle car = s.BuildVehicle();
    host::Node& crate = s.t.host.CreateNode("Crate");
    // High enough to start clear of the body and centred over it, so the crate drops onto the roof
    // and stays there.
    crate.SetPosition({0, 2.5f, 0});
    crate.AddComponent<host::BoxCollider>()->Size = {0.6f, 0.6f, 0.6f};
    crate.AddComponent<host::RigidBody>()->Mass = 20;

    int enters = 0, stays = 0;
    host::Subscription a =
        car.vehicle->CollisionAction.Subscribe([&](Zorvan::VehicleController& v, const host::Collision& c) {
            EXPECT_EQ(&v, car.vehicle);
            // Only contacts with the crate are counted, so a touch with anything else cannot
            // disturb the numbers.
            if (c.node.Get() == &crate) ++enters;
        });
    host::Subscription b = car.vehicle->CollisionStayAction.Subscribe(
        [&](Zorvan::VehicleController& v, const host::Collision& c) {
            EXPECT_EQ(&v, car.vehicle);
            if (c.node.Get() == &crate) ++stays;
        });
    s.Steps(100);
    // One landing is one enter event, however long the crate then rests. Stay events repeat while
    // it lies there, so they must cover more than half of the 100 steps.
    EXPECT_EQ(enters, 1);
    EXPECT_GT(stays, 50);
}

TEST(VehicleBodyScene, ResetPutsACarOnItsRoofBackUpright) {
    CarFixture s(true);
    // Rolled by 180 degrees, the body's top at local y 0.65 hangs about 0.55 m above the ground,
    // and the car drops onto it.
    Vehicle car = s.BuildVehicle({.position = {3, 1.2f, -4}, .rotation = Quaternion::Euler(0, 37, 180)});
    s.Steps(150);
    ASSERT_LT(car.root->Up().y, -0.95f) << "lies on its roof";
    const Vector3 before = car.root->Position();
    // Position and heading are taken after the fall, because the reset starts from where the car
    // lies and not from where it was built.
    const float heading = car.root->EulerAngles().y;
    ASSERT_NEAR(heading, 37, 2);

    int raised = 0;
    host::Subscription sub = car.vehicle->ResetVehicleAction.Subscribe([&] { ++raised; });
    car.vehicle->ResetVehicle();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(host::Approximately(car.root->Position(), before + Vector3{0, 2, 0}, 1e-4f));
    // Only the yaw survives the reset, and roll and pitch are gone. This and the zero velocities
    // are checked before any step lets gravity act again.
    EXPECT_LT(host::Angle(car.root->Rotation(), Quaternion::AngleAxis(heading, Vector3::Up())), 1e-2f);
    EXPECT_EQ(car.rb->Velocity(), Vector3{});
    EXPECT_EQ(car.rb->AngularVelocity(), Vector3{});

    // It drops back onto its wheels.
    s.Steps(150);
    EXPECT_GT(car.root->Up().y, 0.99f);
    EXPECT_TRUE(car.vehicle->VehicleIsGrounded);
}

// In the first wheel step without a contact, slips and travel read 0; the rest position had travel.
TEST(VehicleBodyScene, WheelLeavingTheGroundReadsZeroAtOnce) {
    CarFixture s(true);
    Vehicle car = s.BuildVehicle();
    s.Steps(100);
    Zorvan::Wheel& w = *car.wheels[3];
    // The travel must be clearly above zero here, or reading 0 later would show no change.
    ASSERT_GT(w.SuspensionPos(), 0.3f);
    car.rb->SetPosition(car.root->Position() + Vector3{0, 3, 0});
    bool checked = false;
    for (int i = 0; i < 10 && !checked; ++i) {
        // Contact is sampled before the step, because the step to check is the first that begins
        // with the collider already off the ground. If that never happens within ten steps,
        // checked stays false and the test fails.
        const bool wasGrounded = car.colliders[3]->IsGrounded();
        s.Steps(1);
        if (wasGrounded) continue;
        checked = true;
        EXPECT_EQ(w.SuspensionPos(), 0);
        EXPECT_EQ(w.SuspensionPosDiff(), 0);
        EXPECT_EQ(w.CurrentForwardSlip(), 0);
        EXPECT_EQ(w.CurrentSidewaysSlip(), 0);
        EXPECT_EQ(w.SlipNormalized(), 0);
        EXPECT_FALSE(w.IsGrounded());
    }
    EXPECT_TRUE(checked);
}

TEST(VehicleBodyScene, DeadWheelsViewFallsAsItsOwnBody) {
    CarFixture s(true);
    Vehicle car = s.BuildVehicle({.position = {0, 2, 0}});
    s.Steps(1);  // bodies join the world in the step
    // Counted before the kill, so that the dropped view shows up as exactly one more body.
    const int bodies = s.world->BodyCount();
    host::Node& view = *car.wheels[1]->WheelView;
    car.wheels[1]->Kill();
    EXPECT_FALSE(car.wheels[1]->IsGrounded());
    s.Steps(150);
    EXPECT_EQ(s.world->BodyCount(), bodies + 1);
    auto* body = view.GetComponent<host::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Mass, 25);
    // Lying on the ground on its 0.25 m wide side or standing on its 0.7 m tread.
    EXPECT_LT(view.Position().y, 0.4f);
    EXPECT_GT(view.Position().y, 0.1f);
    EXPECT_LT(body->Velocity().Magnitude(), 0.05f);
    EXPECT_FALSE(car.wheels[1]->IsGrounded());
    EXPECT_TRUE(car.wheels[0]->IsGrounded());
}

// A load on the left side compresses the left springs more; the anti-roll bar pushes the more
// compressed side up, so the car leans less.
TEST(VehicleBodyScene, AntiRollBarResistsBodyRoll) {
    // Each call builds a new scene, so two runs differ in the bar alone. The result is left minus
    // right travel, positive when the left side is pressed down further.
    auto lean = [](float antiRollBar) {
        CarFixture s(true);
        Vehicle car = s.BuildVehicle({.antiRollBar = antiRollBar});
        auto* pusher = car.root->AddComponent<Pusher>();
        pusher->localPoint = {-0.9f, 0.4f, 0};
        pusher->force = 3000;
        s.Steps(200);
        EXPECT_TRUE(car.vehicle->VehicleIsGrounded);
        const float front = car.wheels[0]->SuspensionPos() - car.wheels[1]->SuspensionPos();
        const float rear = car.wheels[2]->SuspensionPos() - car.wheels[3]->SuspensionPos();
        // The load sits midway between the axles, so both lean alike and the front value can stand
        // for the car.
        EXPECT_NEAR(front, rear, 0.05f);
        return front;
    };
    const float free = lean(0);
    const float barred = lean(2);
    EXPECT_GT(free, 0.1f) << "the loaded left side is the more compressed one";
    EXPECT_GT(barred, 0);
    // The bar must take away at least 30 % of the lean: a free difference of 0.2 would have to
    // fall below 0.14. The two checks before it make sure that there was a lean to reduce and that
    // the bar does not tip the car the other way.
    EXPECT_LT(barred, free * 0.7f);
}

}  // namespace
}  // namespace vehicle_test
