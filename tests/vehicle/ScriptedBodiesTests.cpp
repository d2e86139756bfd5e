// Downforce, centre-of-mass, moving-platform and spinning-body components on small fixtures.

#include <gtest/gtest.h>

#include "host/physics/BoxCollider.h"
#include "host/physics/RigidBody.h"
#include "support/CarFixture.h"
#include "vehicle/AerodynamicForce.h"
#include "vehicle/MoveRB.h"
#include "vehicle/RotateRB.h"
#include "vehicle/SetCOMRB.h"
#include "vehicle/TrailerController.h"

namespace {

using host::Vector3;

// At the component's default settings the force scales with speed and stops growing at 100: 50
// gives -500, while 100 and 150 both give -1000.
TEST(AerodynamicForce, GrowsWithSpeedUpToMaxSpeedAlongItsOwnAxes) {
    test::CarFixture f(false);
    auto car = f.BuildCar();
    host::Node& wing = f.t.host.CreateNode("Wing", car.root);
    auto* aero = wing.AddComponent<Zorvan::AerodynamicForce>();
    // The step lets the component find its vehicle. The check after it is an ASSERT because the
    // force readings mean nothing without that link.
    f.Steps(1);
    ASSERT_EQ(aero->Vehicle.Get(), car.vehicle);
    struct Case {
        float speed, expected;
    };
    for (const Case c : {Case{0, 0}, Case{50, -500}, Case{-50, -500}, Case{100, -1000}, Case{150, -1000}}) {
        car.vehicle->CurrentSpeed = std::abs(c.speed);
        EXPECT_FLOAT_EQ(aero->CurrentForce().y, c.expected) << c.speed;
    }
    // Turned nose-down by 90 degrees, its up axis points forward and so does the force.
    aero->MaxForvardForce = 200;
    // The wing's forward axis now points down, so the forward force of 200 appears as -200 on y,
    // while the -1000 along its up axis appears on z.
    wing.SetLocalEulerAngles({90, 0, 0});
    car.vehicle->CurrentSpeed = 100;
    EXPECT_NEAR(aero->CurrentForce().z, -1000, 1e-2f);
    EXPECT_NEAR(aero->CurrentForce().y, -200, 1e-2f);
}

TEST(AerodynamicForce, PushesTheBodyDownAtItsPlace) {
    test::CarFixture f(true);
    auto car = f.BuildCar({.position = {0, 5, 0}, .scripted = false});
    // With gravity off, the downward speed checked below has to come from the wing.
    car.rb->UseGravity = false;
    host::Node& wing = f.t.host.CreateNode("Wing", car.root);
    wing.SetLocalPosition({0, 0, -2});  // at the tail: pushes it down and the nose up
    auto* aero = wing.AddComponent<Zorvan::AerodynamicForce>();
    aero->MaxUpForce = -12000;
    f.Steps(1);
    car.rb->SetVelocity({0, 0, 100});
    f.Steps(3);
    EXPECT_LT(car.rb->Velocity().y, -0.2f);
    EXPECT_LT(car.rb->AngularVelocity().x, -0.01f);  // tail down
}

// Two frames pass and the error list still holds one entry, so the message is logged once, and the
// component is gone by the end.
TEST(AerodynamicForce, WithoutAVehicleLogsAndRemovesItself) {
    test::TestHost t;
    host::Node& node = t.host.CreateNode("Loose");
    node.AddComponent<Zorvan::AerodynamicForce>();
    t.Frame();
    t.Frame();
    EXPECT_EQ(t.Errors(), std::vector<std::string>{"VehicleController not found"});
    EXPECT_EQ(node.GetComponent<Zorvan::AerodynamicForce>(), nullptr);
}

// Covers both outcomes in one host: the crate keeps its component and takes the new centre of
// mass, while the bare node logs one error naming itself and loses the component.
TEST(SetCOMRB, MovesTheCentreOfMassOnceOrSaysTheBodyIsMissing) {
    test::TestHost t;
    host::Node& body = t.host.CreateNode("Crate");
    auto* rb = body.AddComponent<host::RigidBody>();
    auto* com = body.AddComponent<Zorvan::SetCOMRB>();
    com->ComPos = {0.1f, -0.4f, 0.7f};
    host::Node& bare = t.host.CreateNode("Bare");
    bare.AddComponent<Zorvan::SetCOMRB>();
    t.Frame();
    t.Frame();
    EXPECT_EQ(rb->CenterOfMass(), (Vector3{0.1f, -0.4f, 0.7f}));
    EXPECT_EQ(t.Errors(), std::vector<std::string>{"[Bare].SetCOMRB: the object has no RigidBody"});
    EXPECT_EQ(bare.GetComponent<Zorvan::SetCOMRB>(), nullptr);
    EXPECT_NE(body.GetComponent<Zorvan::SetCOMRB>(), nullptr);
}

struct Platform {
    host::Node* parent;
    host::Node* node;
    host::RigidBody* rb;
    Zorvan::MoveRB* move;
};

// Builds a kinematic platform under a parent at x = 100, so local ends become world ends shifted
// by 100. The batch holds back waking until the return, by which time both ends, the speed and the
// mode are set.
Platform BuildPlatform(host::Host& h, Vector3 start, Vector3 end, bool interpolated) {
    host::Host::AwakeBatch batch(h);
    host::Node& parent = h.CreateNode("Rig");
    parent.SetPosition({100, 0, 0});
    host::Node& node = h.CreateNode("Platform", &parent);
    auto* rb = node.AddComponent<host::RigidBody>();
    rb->IsKinematic = true;
    node.AddComponent<host::BoxCollider>()->Size = {4, 0.2f, 4};
    auto* move = node.AddComponent<Zorvan::MoveRB>();
    move->StartPosition = start;
    move->EndPosition = end;
    move->Speed = 2;
    move->UseRBMovePosition = interpolated;
    return {&parent, &node, rb, move};
}

TEST(MoveRB, TravelsBetweenItsEndsAtAConstantSpeedWithoutPausing) {
    for (bool interpolated : {false, true}) {
        SCOPED_TRACE(interpolated ? "kinematic move" : "set position");
        test::CarFixture f(true);
        const Platform p = BuildPlatform(f.t.host, {0, 1, 0}, {3, 1, 0}, interpolated);
        f.Steps(2);
        EXPECT_EQ(p.move->GlobalStartPosition, (Vector3{100, 1, 0}));
        EXPECT_EQ(p.move->GlobalEndPosition, (Vector3{103, 1, 0}));
        float lo = 1e9f, hi = -1e9f;
        float previous = p.rb->Position().x;
        int turns = 0;
        float travelled = 0, heading = 0;
        for (int i = 0; i < 400; ++i) {  // 8 s: from one end to the other in 1.5 s
            f.Steps(1);
            const float x = p.rb->Position().x;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
            // Never further than the speed allows, never standing still; only the step that
            // reaches an end falls short.
            const float d = x - previous;
            EXPECT_LE(std::abs(d), 2 * f.Dt() + 1e-4f) << "step " << i;
            EXPECT_GT(std::abs(d), 0) << "step " << i;
            // A change of sign between this step and the last clear heading counts as a turn;
            // heading starts at 0, so the first move counts none.
            if (d * heading < 0) ++turns;
            // Steps of a millimetre or less do not set the heading, so a tiny step that ends a run
            // is not taken for a direction of travel.
            if (std::abs(d) > 1e-3f) heading = d;
            travelled += std::abs(d);
            previous = x;
        }
        // At full speed 400 steps of 2 x 0.02 cover 16 m; the 2 per cent slack allows for the
        // short steps at the ends.
        EXPECT_GT(travelled, 0.98f * 400 * 2 * f.Dt());
        EXPECT_NEAR(lo, 100, 1e-3f);
        EXPECT_NEAR(hi, 103, 1e-3f);
        // 16 m over a 3 m path is a little over five crossings, so four turns is a cautious
        // minimum.
        EXPECT_GE(turns, 4);
        // The parent moving later leaves the world end points where they were.
        p.parent->SetPosition({-50, 0, 0});
        f.Steps(2);
        EXPECT_EQ(p.move->GlobalStartPosition, (Vector3{100, 1, 0}));
        EXPECT_EQ(p.move->GlobalEndPosition, (Vector3{103, 1, 0}));
        EXPECT_TRUE(p.move->TargetPosition == p.move->GlobalStartPosition ||
                    p.move->TargetPosition == p.move->GlobalEndPosition);
    }
}

// A path of zero length must not shift the platform: with the parent's offset it sits at exactly
// (101, 1, 1) after 50 steps.
TEST(MoveRB, WithBothEndsTogetherStaysPut) {
    test::CarFixture f(true);
    const Platform p = BuildPlatform(f.t.host, {1, 1, 1}, {1, 1, 1}, true);
    f.Steps(50);
    EXPECT_EQ(p.rb->Position(), (Vector3{101, 1, 1}));
    EXPECT_EQ(p.move->TargetPosition, (Vector3{101, 1, 1}));
}

TEST(RotateRB, TurnsAtItsRateAboutItsOwnAxes) {
    test::CarFixture f(true);
    host::Node& node = f.t.host.CreateNode("Spinner");
    node.SetEulerAngles({0, 0, 90});  // lying on its side: its own y is the world's -x
    auto* rb = node.AddComponent<host::RigidBody>();
    rb->IsKinematic = true;
    node.AddComponent<host::BoxCollider>();
    node.AddComponent<Zorvan::RotateRB>()->RotateVelocity = {0, 30, 0};
    f.Steps(50);  // 1 s
    // The starting tilt stands on the left, so the 30 degrees of turn (30 per second for 1 s) are
    // about the body's own y axis; swapped, they would be about the world's.
    const host::Quaternion expected = host::Quaternion::Euler(0, 0, 90) * host::Quaternion::Euler(0, 30, 0);
    EXPECT_LT(host::Angle(rb->Rotation(), expected), 0.5f);
}

}  // namespace

namespace {

TEST(TrailerController, WithoutASupportLegSaysSoAndStillParksOnItsBrakes) {
    test::TestHost t;
    host::Node& node = t.host.CreateNode("Cart");
    node.AddComponent<host::RigidBody>();
    auto* trailer = node.AddComponent<Zorvan::TrailerController>();
    // Read before any frame has run, so the message has to be logged while the component is being
    // added.
    const std::vector<std::string> errors = t.Errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "[Cart] trailer without TrailerSupportObject"),
              errors.end());
    t.Frame();
    EXPECT_FALSE(trailer->ConnectedToCar);
    EXPECT_EQ(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition);
}

}  // namespace
