/*
 * Checks which collision and trigger reports reach which node, and what they contain, by running
 * small scenes in a Bullet world. Each test builds its bodies through PhysicsScene, attaches
 * ContactLog components before stepping so that no report is missed, runs a number of physics
 * steps, then reads the logs and positions. Reports from a compound body arrive at the node that
 * holds the rigid body, with the child collider named in each contact. Sequence collapses runs of
 * "stay", so the expected strings do not depend on how many steps a contact lasts.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicsScene.h"

namespace physics_test {
namespace {

using host::Vector3;

TEST(ContactScene, LandingBoxGetsEnterStayExitWithItsRecord) {
    PhysicsScene s;
    host::PlaneCollider& ground = s.Ground();
    ground.GetNode().SetLayer(4);
    auto* groundLog = ground.GetNode().AddComponent<ContactLog>();
    // The centre is at 1.5 and the half height is 0.5, so the underside starts exactly 1 m above
    // the ground.
    host::Node& box = s.Box("Box", {0, 1.5f, 0}, {1, 1, 1}, 3);
    box.SetLayer(7);
    auto* log = box.AddComponent<ContactLog>();
    s.Steps(60);
    // Lifts the resting box clear of the ground, which ends the contact without any force. The
    // exit must then arrive within two steps.
    box.GetComponent<host::RigidBody>()->SetPosition({0, 5, 0});
    s.Steps(2);

    EXPECT_EQ(log->Sequence(), "enter stay exit");
    EXPECT_EQ(groundLog->Sequence(), "enter stay exit");

    const ContactLog::Entry& enter = *log->First("enter");
    EXPECT_EQ(enter.record.collider.Get(), &ground);
    // The ground is a collider without a rigid body, so the record names only its collider and
    // node.
    EXPECT_FALSE(enter.record.rigidBody);
    EXPECT_EQ(enter.record.node.Get(), &ground.GetNode());
    EXPECT_EQ(enter.record.layer, 4);
    ASSERT_FALSE(enter.contacts.empty());
    for (const host::ContactPoint& cp : enter.contacts) {
        EXPECT_NEAR(cp.normal.y, 1, 1e-3f) << "from the ground towards the box";
        EXPECT_NEAR(cp.point.y, 0, 0.02f);
        EXPECT_LT(cp.separation, 0.02f);  // may be caught just before touching
        EXPECT_EQ(cp.thisCollider.Get(), box.GetComponent<host::Collider>());
        EXPECT_EQ(cp.otherCollider.Get(), &ground);
    }
    EXPECT_GT(enter.record.impulse.y, 0);
    // Falling 1 m: it met the ground at about sqrt(2·g·1) = 4.4 m/s, closing.
    EXPECT_NEAR(enter.record.relativeVelocity.y, 4.43f, 0.25f);

    // The ground's view of the same contact. Normal, impulse and relative velocity all change
    // sign, because each record is written from the receiver's side.
    const ContactLog::Entry& seen = *groundLog->First("enter");
    EXPECT_EQ(seen.record.rigidBody.Get(), box.GetComponent<host::RigidBody>());
    EXPECT_EQ(seen.record.layer, 7);
    EXPECT_NEAR(seen.contacts.front().normal.y, -1, 1e-3f);
    EXPECT_LT(seen.record.impulse.y, 0);
    EXPECT_NEAR(seen.record.relativeVelocity.y, -enter.record.relativeVelocity.y, 1e-5f);
    EXPECT_EQ(enter.step, seen.step);

    const ContactLog::Entry& exit = *log->First("exit");
    // Once the bodies are apart there are no points to report, but the record still says which
    // collider was left.
    EXPECT_TRUE(exit.contacts.empty());
    EXPECT_EQ(exit.record.collider.Get(), &ground);
}

// A swept body is slowed to its gap before it touches; its contact still reports the speed it came
// in at, whatever the speed and however the gap falls against the step.
TEST(ContactScene, SweptBodyReportsTheSpeedItMetTheWallAt) {
    for (float speed : {15.0f, 40.0f, 70.0f}) {
        PhysicsScene s;
        // The near face is at z = 29.5. The box's front starts at 0.87, which leaves 28.63 m to
        // cover.
        s.Box("Wall", {0, 1, 30}, {10, 2, 1}, 0);
        host::Node& box = s.Box("Box", {0, 1, 0.37f}, {1, 1, 1}, 500);
        auto* rb = box.GetComponent<host::RigidBody>();
        rb->ContinuousCollision = true;
        rb->UseGravity = false;
        auto* log = box.AddComponent<ContactLog>();
        rb->SetVelocity({0, 0, speed});
        // Enough steps for 40 m at this speed whatever the step length, plus five, so the wall is
        // reached in each case.
        s.Steps(static_cast<int>(40 / speed / s.Dt()) + 5);
        const ContactLog::Entry* enter = log->First("enter");
        ASSERT_NE(enter, nullptr) << speed;
        EXPECT_LT(box.Position().z, 29.5f) << speed << " m/s: went through";
        // Seen from the box, the wall comes towards it along -z, hence the minus sign. The
        // tolerance grows with speed: 0.75 m/s at 15, 3.5 m/s at 70.
        EXPECT_NEAR(-enter->record.relativeVelocity.z, speed, 0.05f * speed) << speed << " m/s";
    }
}

TEST(ContactScene, CompoundBodyReportsOnItsNodeWithTheTouchingChild) {
    PhysicsScene s;
    s.Ground();
    host::Node& root = s.Node("Root", {0, 2, 0});
    root.AddComponent<host::RigidBody>()->Mass = 5;
    auto* rootLog = root.AddComponent<ContactLog>();
    host::Node& low = s.Node("Low", {0, 1, 0}, &root);  // 1 m below the root
    auto* lowBox = low.AddComponent<host::BoxCollider>();
    auto* lowLog = low.AddComponent<ContactLog>();
    // The child positions are in world space, so this box sits well above Low and should not be
    // among the first contacts.
    s.Node("High", {0, 2.5f, 0}, &root).AddComponent<host::BoxCollider>();
    s.Steps(60);
    ASSERT_NE(rootLog->First("enter"), nullptr);
    for (const host::ContactPoint& cp : rootLog->First("enter")->contacts)
        EXPECT_EQ(cp.thisCollider.Get(), lowBox);
    EXPECT_TRUE(lowLog->entries.empty()) << "collisions go to the body's node";
}

TEST(ContactScene, TriggerReportsEnterAndExitToBothSidesWithoutStopping) {
    PhysicsScene s;
    // With the size set below, the zone fills y from 4.5 to 5.5. The ball starts above it and has
    // to leave through the bottom.
    host::Node& zone = s.Node("Zone", {0, 5, 0});
    auto* box = zone.AddComponent<host::BoxCollider>();
    box->Size = {4, 1, 4};
    box->IsTrigger = true;
    auto* zoneLog = zone.AddComponent<ContactLog>();
    host::Node& ball = s.Ball("Ball", {0, 7, 0}, 0.25f, 1);
    auto* ballLog = ball.AddComponent<ContactLog>();
    s.Steps(60);  // falls ~17 m: through the zone and on

    EXPECT_LT(ball.Position().y, 0) << "triggers do not push";
    EXPECT_EQ(zoneLog->Sequence(), "trigger-enter trigger-exit");
    EXPECT_EQ(ballLog->Sequence(), "trigger-enter trigger-exit");
    EXPECT_EQ(zoneLog->entries[0].other, ball.GetComponent<host::Collider>());
    EXPECT_EQ(ballLog->entries[0].other, box);
    EXPECT_LT(ballLog->entries[0].step, ballLog->entries[1].step);

    host::RaycastHit hit;
    // The ray runs from y = 10 down to y = 2, right through the zone, and the ball is already
    // below 0. A hit could only be the trigger.
    EXPECT_FALSE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 8, ~0, hit)) << "rays pass through triggers";
}

TEST(ContactScene, TriggerOnABodyMovesWithIt) {
    PhysicsScene s;
    // Made before the cart, because the untyped-by-name lookup at the end of the test is expected
    // to return this box and not the cart's.
    s.Box("Post", {0, 0.5f, 5}, {1, 1, 1}, 0);  // static
    host::Node& cart = s.Box("Cart", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = cart.GetComponent<host::RigidBody>();
    rb->UseGravity = false;
    host::Node& sensor = s.Node("Sensor", {0, 0.5f, 1}, &cart);
    auto* ahead = sensor.AddComponent<host::SphereCollider>();
    ahead->IsTrigger = true;
    // The log sits on the cart, not on the sensor, since the sensor has no body of its own and its
    // reports go to the cart's node.
    auto* cartLog = cart.AddComponent<ContactLog>();
    rb->SetVelocity({0, 0, 3});
    s.Steps(60);  // the sensor sweeps over the post before the cart reaches it
    ASSERT_FALSE(cartLog->entries.empty());
    EXPECT_EQ(cartLog->entries.front().kind, "trigger-enter");
    EXPECT_EQ(cartLog->entries.front().other, s.Host().FindComponent<host::BoxCollider>());
}

TEST(ContactScene, LayerMatrixLetsChosenLayersPassThrough) {
    PhysicsScene s;
    host::PlaneCollider& ground = s.Ground();
    ground.GetNode().SetLayer(9);
    host::Node& ghost = s.Box("Ghost", {0, 1, 0}, {1, 1, 1}, 1);
    ghost.SetLayer(8);
    host::Node& solid = s.Box("Solid", {3, 1, 0}, {1, 1, 1}, 1);
    solid.SetLayer(10);
    s.world.SetLayerCollision(8, 9, false);
    // Set as (8, 9) and read as (9, 8): the matrix is symmetric. The pair of 10 and 9 is untouched
    // and still collides.
    EXPECT_FALSE(s.world.GetLayerCollision(9, 8));
    EXPECT_TRUE(s.world.GetLayerCollision(10, 9));
    s.Steps(50);
    EXPECT_LT(ghost.Position().y, -1);
    EXPECT_NEAR(solid.Position().y, 0.5f, 0.01f);

    // Switching a resting pair off at run time drops it too.
    s.world.SetLayerCollision(10, 9, false);
    // The ghost never made contact, while this box is already resting on the ground, so the change
    // has to end an existing contact as well.
    s.Steps(20);
    EXPECT_LT(solid.Position().y, 0);
}

TEST(ContactScene, ChildrenOfOneBodyKeepTheirOwnLayers) {
    PhysicsScene s;
    s.Ground().GetNode().SetLayer(9);
    s.world.SetLayerCollision(8, 9, false);
    host::Node& root = s.Node("Root", {0, 1, 0});
    root.AddComponent<host::RigidBody>()->Mass = 2;
    auto* log = root.AddComponent<ContactLog>();
    host::Node& left = s.Node("Left", {-1, 1, 0}, &root);
    left.SetLayer(8);
    left.AddComponent<host::BoxCollider>();
    host::Node& right = s.Node("Right", {1, 1, 0}, &root);
    auto* rightBox = right.AddComponent<host::BoxCollider>();
    s.Steps(40);
    // Only the right box is held up, so the body tilts towards the left. One layer for the whole
    // body would either keep it level or drop it entirely.
    EXPECT_LT(left.Position().y, right.Position().y - 0.3f) << "the left half sinks through the ground";
    ASSERT_NE(log->First("enter"), nullptr);
    for (const ContactLog::Entry& e : log->entries)
        for (const host::ContactPoint& cp : e.contacts)
            EXPECT_EQ(cp.thisCollider.Get(), rightBox);
}

TEST(ContactScene, DisabledColliderEndsItsContacts) {
    PhysicsScene s;
    host::PlaneCollider& ground = s.Ground();
    auto* groundLog = ground.GetNode().AddComponent<ContactLog>();
    // The underside starts 0.1 m above the ground, so 20 steps are enough to land and settle
    // before the collider is switched off.
    host::Node& box = s.Box("Box", {0, 0.6f, 0}, {1, 1, 1}, 1);
    s.Steps(20);
    box.GetComponent<host::BoxCollider>()->SetEnabled(false);
    s.Steps(2);
    EXPECT_EQ(groundLog->Sequence(), "enter stay exit");
    EXPECT_LT(box.Position().y, 0.5f) << "the body has nothing to stand on";
}

}  // namespace
}  // namespace physics_test
