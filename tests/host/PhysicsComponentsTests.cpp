/*
 * Checks what bodies, colliders and joints can answer from their own fields and the node hierarchy
 * alone. Node transforms and component fields are set first, then queried, and later edits are
 * expected to show in the next query. The cases cover velocity changes, the link from collider to
 * body, world bounds and terrain sampling. The last test registers the types by name and clones a
 * node to see that joint settings survive.
 */
#include <gtest/gtest.h>

#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/HingeJoint.h"
#include "host/physics/RigidBody.h"
#include "host/physics/TerrainCollider.h"
#include "host/reflect/Clone.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "support/TestHost.h"

namespace {

using host::ForceMode;
using host::Vector3;

// Without a physics world the components keep their data and answer from it.
TEST(PhysicsComponents, BodyWithoutAWorldKeepsTheMotionItIsGiven) {
    test::TestHost t;
    host::Node& n = t.host.CreateNode("Box");
    n.SetPosition({1, 2, 3});
    auto* rb = n.AddComponent<host::RigidBody>();
    // The mass must be set before the impulse, which is divided by it: 8 / 4 adds 2 to the x
    // velocity of 1, giving the 3 expected below.
    rb->Mass = 4;
    rb->SetVelocity({1, 0, 0});
    rb->SetAngularVelocity({0, 2, 0});
    rb->AddForce({8, 0, 0}, ForceMode::Impulse);         // +2 m/s
    rb->AddForce({100, 0, 0}, ForceMode::Force);         // nothing integrates it
    rb->AddForce({0, 0, 1}, ForceMode::VelocityChange);  // +1 m/s
    EXPECT_EQ(rb->Velocity(), (Vector3{3, 0, 1}));
    // v + ω × r with r = (1, 0, 0) from the node: (0, 2, 0) × (1, 0, 0) = (0, 0, -2).
    EXPECT_EQ(rb->GetPointVelocity({2, 2, 3}), (Vector3{3, 0, -1}));
    EXPECT_FALSE(rb->IsSleeping());
    // With nothing to step the body, the move reaches the node at once, and there is no earlier
    // pose to blend with, so interpolation returns the same point.
    rb->MovePosition({5, 5, 5});
    EXPECT_EQ(n.Position(), (Vector3{5, 5, 5}));
    EXPECT_EQ(rb->InterpolatedPosition(0.3f), (Vector3{5, 5, 5}));
    rb->SetCenterOfMass({0, -0.5f, 0});
    // The local offset is added to the node's position: 5 - 0.5 = 4.5 in y.
    EXPECT_EQ(rb->WorldCenterOfMass(), (Vector3{5, 4.5f, 5}));
    // The body still has a velocity of (3, 0, 1), yet a frame does not move the node.
    t.Frame();
    EXPECT_EQ(n.Position(), (Vector3{5, 5, 5}));
}

TEST(PhysicsComponents, ColliderBelongsToTheNearestEnabledBodyAbove) {
    test::TestHost t;
    host::Node& car = t.host.CreateNode("Car");
    auto* carBody = car.AddComponent<host::RigidBody>();
    host::Node& door = t.host.CreateNode("Door", &car);
    host::Node& handle = t.host.CreateNode("Handle", &door);
    auto* box = handle.AddComponent<host::BoxCollider>();
    // The handle has no body and neither does the door yet, so the search climbs to the car. The
    // same query is repeated after each change below, with no call on the collider in between.
    EXPECT_EQ(box->AttachedRigidBody(), carBody);
    auto* doorBody = door.AddComponent<host::RigidBody>();
    EXPECT_EQ(box->AttachedRigidBody(), doorBody);
    // A disabled body is passed over and the search goes on to the next ancestor. Detaching the
    // handle then leaves no body to find.
    doorBody->SetEnabled(false);
    EXPECT_EQ(box->AttachedRigidBody(), carBody);
    handle.SetParent(nullptr);
    EXPECT_EQ(box->AttachedRigidBody(), nullptr);
}

TEST(PhysicsComponents, BoundsFollowTheShapeAndTheNode) {
    test::TestHost t;
    host::Node& n = t.host.CreateNode("N");
    n.SetPosition({10, 0, 0});
    n.SetLocalScale({2, 2, 2});
    n.SetRotation(host::Quaternion::Euler(0, 90, 0));
    auto* box = n.AddComponent<host::BoxCollider>();
    box->Center = {0, 1, 0};
    box->Size = {1, 2, 4};
    // The local centre's y of 1 is doubled to 2. The quarter yaw turns size (1, 2, 4) into (4, 2,
    // 1) and the scale makes it (8, 4, 2).
    const host::Bounds b = box->GetBounds();
    EXPECT_NEAR(b.center.x, 10, 1e-4f);
    EXPECT_NEAR(b.center.y, 2, 1e-4f);
    EXPECT_NEAR(b.Size().x, 8, 1e-4f);  // the 4 m side turned onto x, doubled
    EXPECT_NEAR(b.Size().z, 2, 1e-4f);

    auto* capsule = t.host.CreateNode("C").AddComponent<host::CapsuleCollider>();
    // Direction is an axis index, here z. Height includes the round ends, so the box is 3 long and
    // twice the radius wide.
    capsule->Direction = 2;
    capsule->Radius = 0.5f;
    capsule->Height = 3;
    EXPECT_EQ(capsule->LocalBounds().Size(), (Vector3{1, 1, 3}));
    capsule->Height = 0.5f;  // never shorter than its caps
    // A height of 0.5 is below the two caps' 2 × 0.5, so the length is held at 1.
    EXPECT_EQ(capsule->LocalBounds().Size(), (Vector3{1, 1, 1}));
}

TEST(PhysicsComponents, TerrainSamplesBetweenItsHeights) {
    test::TestHost t;
    auto* terrain = t.host.CreateNode("T").AddComponent<host::TerrainCollider>();
    // 3 × 3 samples over 20 × 20 m, heights 0..1 of 10 m: a ramp along x, flat along z.
    terrain->SetHeights(3, {20, 10, 20}, {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1});
    EXPECT_NEAR(terrain->SampleHeight(0, 7), 0, 1e-5f);
    // Samples are 10 m apart, so x = 5 lies halfway between 0 and 0.5: 0.25 × 10 m = 2.5 m. The
    // heights are listed with x running fastest.
    EXPECT_NEAR(terrain->SampleHeight(5, 3), 2.5f, 1e-5f);
    EXPECT_NEAR(terrain->SampleHeight(15, 19), 7.5f, 1e-5f);
    EXPECT_NEAR(terrain->SampleHeight(40, -5), 10, 1e-5f) << "clamped to the edge";
    const std::uint64_t revision = terrain->Revision();
    terrain->Heights[4] = 0.9f;
    // Writing into Heights directly is followed by this call, which raises the revision so that
    // users of the terrain can see the edit.
    terrain->MarkChanged();
    EXPECT_GT(terrain->Revision(), revision);
    // The edited sample reaches 9 m, still below the ramp's top of 10 m.
    EXPECT_EQ(terrain->LocalBounds().Max().y, 10);
}

TEST(PhysicsComponents, RegisteredUnderTheirNamesWithTheirFields) {
    test::TestHost t;
    host::RegisterPhysicsComponents(t.Registry());
    for (const char* name : {"RigidBody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "TerrainCollider", "PlaneCollider", "HingeJoint", "ConfigurableJoint"})
        EXPECT_NE(t.Registry().Find(name), nullptr) << name;

    host::Node& n = t.host.CreateNode("Door");
    auto* hinge = n.AddComponent<host::HingeJoint>();
    hinge->UseLimits = true;
    hinge->Limits = {-10, 80, 0.2f};
    hinge->BreakTorque = 500;
    // Changed fields and an untouched one are both compared: the break force was never set, so the
    // copy must still have the infinite default.
    host::Node* copy = host::Clone(n);
    ASSERT_NE(copy, nullptr);
    const auto* cloned = copy->GetComponent<host::HingeJoint>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->UseLimits);
    EXPECT_EQ(cloned->Limits, hinge->Limits);
    EXPECT_EQ(cloned->BreakTorque, 500);
    EXPECT_EQ(cloned->BreakForce, host::Mathf::Infinity);
}

}  // namespace
