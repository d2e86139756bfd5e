/*
 * Runs small simulated scenes to check how rigid bodies rest, bounce, slide, answer forces, follow
 * kinematic moves, and enter or leave the world. The parameterized tests read their inputs and
 * expected results from a case struct, and the others each follow one scenario. Expected values
 * are worked out by hand from a step of 0.02 s and a gravity of 9.81 m/s². Timing matters
 * throughout: changed settings are given a step to take effect, impulses show in the velocity at
 * once, and a continuous force shows only after the next step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/physics/PhysicsScene.h"
#include "host/physics/TerrainCollider.h"

namespace physics_test {
namespace {

using host::ForceMode;
using host::Vector3;

// Each kind is built with its surface at y = 0, so one set of expectations fits them all.
enum class GroundKind { Plane, Mesh, Terrain, Box };

struct RestCase {
    GroundKind ground;
    // Becomes the suffix of the generated test's name, so it must be unique among the cases and
    // made of characters GoogleTest accepts.
    const char* name;
};

class RestOnGroundScene : public ::testing::TestWithParam<RestCase> {};

// Every kind of ground holds a dropped box at its half height, and the box falls asleep there.
TEST_P(RestOnGroundScene, BoxComesToRestAtItsHalfHeightAndSleeps) {
    PhysicsScene s;
    switch (GetParam().ground) {
        case GroundKind::Plane:
            s.Ground();
            break;
        case GroundKind::Mesh:
            s.Node("Road").AddComponent<host::MeshCollider>()->SetSharedMesh(FlatGrid(40, 8));
            break;
        case GroundKind::Terrain: {
            // A terrain extends from its node's corner, so -20 centres the 40 m square on the
            // origin. The 81 heights are a 9 by 9 grid of zeros.
            host::Node& n = s.Node("Terrain", {-20, 0, -20});
            n.AddComponent<host::TerrainCollider>()->SetHeights(9, {40, 10, 40},
                                                                std::vector<float>(81, 0.0f));
            break;
        }
        case GroundKind::Box:
            // The slab is 1 m thick and centred at -0.5, which puts its top at 0.
            s.Box("Slab", {0, -0.5f, 0}, {40, 1, 40}, 0);
            break;
    }
    host::Node& box = s.Box("Box", {0.3f, 2, -0.2f}, {1, 1, 1}, 5);
    auto* rb = box.GetComponent<host::RigidBody>();
    int asleepAfter = -1;
    // Stops at the first step that finds the body asleep. The limit of 400 steps is 8 s, and
    // asleepAfter stays -1 if it is reached.
    for (int i = 0; i < 400 && asleepAfter < 0; ++i) {
        s.Steps(1);
        if (rb->IsSleeping()) asleepAfter = i;
    }
    EXPECT_GE(asleepAfter, 0) << "never slept";
    EXPECT_NEAR(box.Position().y, 0.5f, 0.01f);
    // The box must also land without creeping sideways or, as the next check shows, tipping over.
    EXPECT_NEAR(box.Position().x, 0.3f, 1e-3f);
    EXPECT_LT(host::Angle(box.Rotation(), host::Quaternion::Identity()), 0.5f);
    EXPECT_LT(rb->Velocity().Magnitude(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Grounds, RestOnGroundScene,
                         ::testing::Values(RestCase{GroundKind::Plane, "Plane"},
                                           RestCase{GroundKind::Mesh, "Mesh"},
                                           RestCase{GroundKind::Terrain, "Terrain"},
                                           RestCase{GroundKind::Box, "Box"}),
                         [](const auto& p) { return std::string(p.param.name); });

struct BounceCase {
    float bounciness;
    // The ranges surround the square of the bounciness: 0.5 gives 0.25, within 0.18 to 0.32, and
    // 0.8 gives 0.64, within 0.52 to 0.75.
    float minApex, maxApex;  // as a fraction of the drop height
};

class BounceScene : public ::testing::TestWithParam<BounceCase> {};

// The rebound reaches about bounciness² of the drop height.
TEST_P(BounceScene, BallReboundsByItsBounciness) {
    const BounceCase c = GetParam();
    PhysicsScene s;
    s.Ground(0.6f, c.bounciness);
    host::Node& ball = s.Ball("Ball", {0, 3.5f, 0}, 0.5f, 1);
    // Ground and ball get the same bounciness, so the case's value describes both sides of the
    // contact.
    ball.GetComponent<host::SphereCollider>()->Material.Bounciness = c.bounciness;
    auto* rb = ball.GetComponent<host::RigidBody>();
    bool bounced = false;
    float apex = 0;
    for (int i = 0; i < 200; ++i) {
        const float before = rb->Velocity().y;
        s.Steps(1);
        // A bounce is a change from falling to rising within one step. With bounciness 0 it may
        // never happen; apex then stays 0, which that case accepts.
        if (before < 0 && rb->Velocity().y > 0) bounced = true;
        // Subtracting the radius measures the ball's underside. It starts 3 m up, which is the
        // factor 3 in the limits below.
        if (bounced) apex = std::max(apex, ball.Position().y - 0.5f);
        // Once the ball falls again the first rebound is complete, and a later bounce must not
        // count.
        if (bounced && rb->Velocity().y < 0) break;
    }
    EXPECT_GE(apex, c.minApex * 3) << "bounciness " << c.bounciness;
    EXPECT_LE(apex, c.maxApex * 3) << "bounciness " << c.bounciness;
}

INSTANTIATE_TEST_SUITE_P(Bounciness, BounceScene,
                         ::testing::Values(BounceCase{0.0f, 0.0f, 0.02f}, BounceCase{0.5f, 0.18f, 0.32f},
                                           BounceCase{0.8f, 0.52f, 0.75f}, BounceCase{1.0f, 0.85f, 1.05f}));

struct SlopeCase {
    float degrees;
    float friction;
    bool slides;
};

class SlopeScene : public ::testing::TestWithParam<SlopeCase> {};

// A box holds on a slope below its friction angle atan(μ) and slides above it.
TEST_P(SlopeScene, FrictionHoldsBelowTheFrictionAngleOnly) {
    const SlopeCase c = GetParam();
    PhysicsScene s;
    s.Ground(c.friction, 0, c.degrees);
    const host::Quaternion tilt = host::Quaternion::Euler(0, 0, c.degrees);
    // Half the box's height plus 1 mm, measured along the tilted normal, so the box starts just
    // clear of the slope instead of inside it.
    host::Node& box = s.Box("Box", tilt * Vector3{0, 0.501f, 0}, {1, 1, 1}, 2);
    box.SetRotation(tilt);
    box.GetComponent<host::BoxCollider>()->Material.Friction = c.friction;
    const Vector3 start = box.Position();
    s.Steps(100);
    const float moved = Distance(box.Position(), start);
    // Even the slowest sliding case, 9 degrees with μ = 0.1, accelerates at about 0.57 m/s² and
    // covers over 1 m in these 2 s, well beyond the 0.3 m limit.
    if (c.slides)
        EXPECT_GT(moved, 0.3f) << c.degrees << " deg, mu " << c.friction;
    else
        EXPECT_LT(moved, 0.01f) << c.degrees << " deg, mu " << c.friction;
}

// The friction angles are about 26.6 degrees for μ = 0.5, 5.7 for 0.1 and 45 for 1.0, so the cases
// for 0.5 and 0.1 lie on both sides of theirs.
INSTANTIATE_TEST_SUITE_P(Angles, SlopeScene,
                         ::testing::Values(SlopeCase{15, 0.5f, false}, SlopeCase{23, 0.5f, false},
                                           SlopeCase{31, 0.5f, true}, SlopeCase{40, 0.5f, true},
                                           SlopeCase{4, 0.1f, false}, SlopeCase{9, 0.1f, true},
                                           SlopeCase{40, 1.0f, false}));

struct ForceCase {
    ForceMode mode;
    float expected;  // m/s after one step from rest: 10 units on a 2 kg body over 0.02 s
};

class ForceModeScene : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModeScene, ForceModesGiveTheirVelocityAfterOneStep) {
    PhysicsScene s;
    host::Node& box = s.Box("Box", {0, 5, 0}, {1, 1, 1}, 2);
    auto* rb = box.GetComponent<host::RigidBody>();
    rb->UseGravity = false;
    // This step brings the body into the world before the force is applied, so the next one
    // measures the force alone.
    s.Steps(1);
    rb->AddForce({10, 0, 0}, GetParam().mode);
    s.Steps(1);
    EXPECT_NEAR(rb->Velocity().x, GetParam().expected, 1e-4f);
    EXPECT_NEAR(rb->Velocity().y, 0, 1e-6f);
}

// Force divides by mass and lasts one step: 10 / 2 · 0.02 = 0.1. Acceleration leaves out the mass:
// 10 · 0.02 = 0.2. Impulse leaves out the time: 10 / 2 = 5. VelocityChange leaves out both.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeScene,
                         ::testing::Values(ForceCase{ForceMode::Force, 0.1f},
                                           ForceCase{ForceMode::Acceleration, 0.2f},
                                           ForceCase{ForceMode::Impulse, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 10.0f}));

TEST(RigidBodyScene, ImpulseOffTheCentreSpinsByTheInertia) {
    PhysicsScene s;
    host::Node& box = s.Box("Box", {0, 5, 0}, {1, 1, 1}, 2);
    auto* rb = box.GetComponent<host::RigidBody>();
    rb->UseGravity = false;
    s.Steps(1);
    // A unit cube of 2 kg: I = 2·(1 + 1)/12 = 1/3 about each axis.
    EXPECT_NEAR(rb->InertiaTensor().x, 1.0f / 3, 1e-4f);
    rb->AddForceAtPosition({0, 0, 1}, box.Position() + Vector3{1, 0, 0}, ForceMode::Impulse);
    // The lever arm does not weaken the linear part: 1 / 2 = 0.5 m/s wherever the push lands. No
    // step is needed before reading it.
    EXPECT_NEAR(rb->Velocity().z, 0.5f, 1e-5f);
    EXPECT_NEAR(rb->AngularVelocity().y, -3.0f, 1e-4f);  // r × J = (0, -1, 0), times 3
    // The material at the push point moves with v + ω × r.
    EXPECT_NEAR(rb->GetPointVelocity(box.Position() + Vector3{1, 0, 0}).z, 0.5f + 3.0f, 1e-4f);
}

TEST(RigidBodyScene, DragShrinksVelocityPerStep) {
    PhysicsScene s;
    host::Node& box = s.Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    auto* rb = box.GetComponent<host::RigidBody>();
    rb->UseGravity = false;
    rb->Drag = 1;
    rb->AngularDrag = 2;
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 1, 0});
    s.Steps(1);
    // Drag divides by 1 + drag · dt: 10 / 1.02 = 9.804. Multiplying by 1 - drag · dt would give
    // 9.8, which is outside the tolerance.
    EXPECT_NEAR(rb->Velocity().x, 10.0f / (1 + 0.02f), 1e-3f);
    EXPECT_NEAR(rb->AngularVelocity().y, 1.0f / (1 + 0.04f), 1e-4f);
}

TEST(RigidBodyScene, ChildCollidersMakeOneBodyWithASettableCentreOfMass) {
    PhysicsScene s;
    host::Node& root = s.Node("Root", {0, 10, 0});
    auto* rb = root.AddComponent<host::RigidBody>();
    // This is the mass of the whole body, however many colliders the children add.
    rb->Mass = 4;
    rb->UseGravity = false;
    // Equal unit cubes at x = -1 and x = +2: the centre of mass sits half way, at x = 0.5.
    s.Node("Left", {-1, 10, 0}, &root).AddComponent<host::BoxCollider>();
    s.Node("Right", {2, 10, 0}, &root).AddComponent<host::BoxCollider>();
    s.Steps(1);
    EXPECT_NEAR(rb->CenterOfMass().x, 0.5f, 1e-5f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 0.5f, 1e-5f);
    EXPECT_EQ(s.world.BodyCount(), 1);

    // A push through the centre of mass only translates; through the node's origin it also turns.
    rb->AddForceAtPosition({0, 0, 4}, rb->WorldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(rb->AngularVelocity().Magnitude(), 0, 1e-5f);
    // Clears the push, so the next step doesn't carry the node along and the position check below
    // sees only the effect of the new centre of mass.
    rb->SetVelocity({});

    // Given in the node's own space, like CenterOfMass, and kept over the step instead of the
    // value derived from the colliders.
    rb->SetCenterOfMass({2, 0, 0});
    s.Steps(1);
    EXPECT_NEAR(root.Position().x, 0, 1e-5f) << "moving the centre of mass keeps the node in place";
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 2, 1e-5f);
    rb->AddForceAtPosition({0, 0, 4}, root.TransformPoint({2, 0, 0}), ForceMode::Impulse);
    EXPECT_NEAR(rb->AngularVelocity().Magnitude(), 0, 1e-5f);
    EXPECT_NEAR(rb->Velocity().z, 1, 1e-5f);
    rb->SetVelocity({});
    // The same push now acts 2 m from the centre of mass, so it must also turn the body.
    rb->AddForceAtPosition({0, 0, 4}, root.Position(), ForceMode::Impulse);
    EXPECT_GT(rb->AngularVelocity().Magnitude(), 0.1f);

    // Hung from nothing but gravity, the body falls without turning about its centre of mass.
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    rb->UseGravity = true;
    s.Steps(10);
    EXPECT_NEAR(rb->AngularVelocity().Magnitude(), 0, 1e-5f);
}

TEST(RigidBodyScene, BodyAddedToADetachedPartFallsAway) {
    PhysicsScene s;
    s.Ground();
    host::Node& car = s.Box("Car", {0, 0.5f, 0}, {2, 1, 4}, 1000);
    auto* carBody = car.GetComponent<host::RigidBody>();
    // Without a body of its own the bumper counts towards the car. Weighted by volume, 0.32 m³ at
    // z = 2.5 against 8 m³ at 0 shifts the centre of mass to about z = 0.096.
    host::Node& bumper = s.Node("Bumper", {0, 1.6f, 2.5f}, &car);
    bumper.AddComponent<host::BoxCollider>()->Size = {2, 0.4f, 0.4f};
    s.Steps(50);
    const float comBefore = carBody->CenterOfMass().z;
    EXPECT_GT(comBefore, 0.01f) << "the bumper is part of the car";
    const float bumperHeight = bumper.Position().y;

    // Detached first, then given its own body. It keeps its place in the world and falls from
    // there.
    bumper.SetParent(nullptr);
    auto* part = bumper.AddComponent<host::RigidBody>();
    part->Mass = 20;
    s.Steps(60);
    EXPECT_EQ(s.world.BodyCount(), 2);
    EXPECT_NEAR(carBody->CenterOfMass().z, 0, 1e-5f) << "the car lost the bumper's volume";
    // The bumper is 0.4 m thick, so lying flat its centre is at 0.2.
    EXPECT_NEAR(bumper.Position().y, 0.2f, 0.02f) << "fell from " << bumperHeight << " onto the ground";
    EXPECT_NEAR(car.Position().y, 0.5f, 0.02f);
}

TEST(RigidBodyScene, KinematicBodyMovesWithVelocityAndPushes) {
    PhysicsScene s;
    s.Ground(0.0f);
    host::Node& pusher = s.Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 1);
    auto* kinematic = pusher.GetComponent<host::RigidBody>();
    kinematic->IsKinematic = true;
    host::Node& box = s.Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    box.GetComponent<host::BoxCollider>()->Material.Friction = 0;
    s.Steps(1);
    for (int i = 0; i < 100; ++i) {
        // The target starts from the current position each time, so the moves add up: 100 · 0.04 =
        // 4 m, from x = -3 to 1.
        kinematic->MovePosition(pusher.Position() + Vector3{0.04f, 0, 0});  // 2 m/s
        s.Steps(1);
    }
    EXPECT_NEAR(pusher.Position().x, 1, 1e-3f);
    EXPECT_NEAR(kinematic->Velocity().x, 2, 1e-3f);
    // Two touching unit cubes have centres 1 m apart, so 0.9 allows for a slight overlap at the
    // contact.
    EXPECT_GT(box.Position().x, pusher.Position().x + 0.9f) << "pushed ahead";
}

TEST(RigidBodyScene, KinematicMovesCombinePositionAndRotation) {
    PhysicsScene s;
    host::Node& platform = s.Box("Platform", {0, 2, 0}, {2, 0.2f, 2}, 1);
    auto* rb = platform.GetComponent<host::RigidBody>();
    rb->IsKinematic = true;
    s.Steps(1);
    for (int i = 0; i < 50; ++i) {
        rb->MovePosition(platform.Position() + Vector3{0, 0, 0.02f});                 // 1 m/s
        // Given in the same step as the position target, and neither may cancel the other. After
        // 50 steps the platform has moved 1 m and turned 25 degrees.
        rb->MoveRotation(platform.Rotation() * host::Quaternion::Euler(0, 0.5f, 0));  // 25 deg/s
        s.Steps(1);
    }
    EXPECT_NEAR(platform.Position().z, 1, 1e-4f);
    EXPECT_NEAR(platform.EulerAngles().y, 25, 0.01f);
    EXPECT_NEAR(rb->Velocity().z, 1, 1e-3f);
    EXPECT_NEAR(rb->AngularVelocity().y, 25 * host::Mathf::Deg2Rad, 5e-3f);  // Bullet: acos near 1
}

TEST(RigidBodyScene, NodeMovesTeleportAndInterpolationFollowsSteps) {
    PhysicsScene s;
    host::Node& box = s.Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
    auto* rb = box.GetComponent<host::RigidBody>();
    s.Steps(10);
    // Factor 0 is the pose before the latest step and 1 the pose after it, which is also where the
    // node stands.
    const Vector3 before = rb->InterpolatedPosition(0), after = rb->InterpolatedPosition(1);
    EXPECT_LT(after.y, before.y);
    EXPECT_EQ(after, box.Position());
    EXPECT_NEAR(rb->InterpolatedPosition(0.5f).y, (before.y + after.y) / 2, 1e-5f);

    const Vector3 v = rb->Velocity();
    box.SetPosition({10, 20, 0});  // game code moving the node: the body jumps, keeping its velocity
    s.Steps(1);
    EXPECT_NEAR(box.Position().x, 10, 1e-4f);
    // The step updates the velocity first and moves by the new value. With v.y = -2, that is 20 +
    // (-2 - 0.1962) · 0.02 = 19.956.
    EXPECT_NEAR(box.Position().y, 20 + (v.y - 9.81f * 0.02f) * 0.02f, 1e-3f);
    // The older of the two poses becomes the place jumped to, so blending starts there and not at
    // the height before the jump.
    EXPECT_NEAR(rb->InterpolatedPosition(0).y, 20, 1e-4f) << "no smear across the jump";
}

TEST(RigidBodyScene, DeactivatedNodeLeavesTheWorldAndReturns) {
    PhysicsScene s;
    s.Ground();
    host::Node& box = s.Box("Box", {0, 3, 0}, {1, 1, 1}, 1);
    s.Steps(1);
    EXPECT_EQ(s.world.BodyCount(), 1);
    box.SetActive(false);
    s.Steps(20);
    EXPECT_EQ(s.world.BodyCount(), 0);
    EXPECT_EQ(s.world.ObjectCount(), 1);  // the ground
    host::RaycastHit hit;
    EXPECT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 100, ~0, hit));
    // The inactive box would be the nearer hit, so getting another collider shows that its shape
    // has left the queries too.
    EXPECT_NE(hit.collider.Get(), box.GetComponent<host::Collider>());
    box.SetActive(true);
    s.Steps(100);
    EXPECT_EQ(s.world.BodyCount(), 1);
    EXPECT_NEAR(box.Position().y, 0.5f, 0.01f);

    // Only the body is destroyed. The node and its collider stay, so the object count is the
    // ground plus the box.
    s.Host().Destroy(*box.GetComponent<host::RigidBody>());
    s.Steps(2);
    EXPECT_EQ(s.world.BodyCount(), 0);
    EXPECT_EQ(s.world.ObjectCount(), 2) << "the box collider became static geometry";
}

TEST(RigidBodyScene, AuthoredSettingsApplyAtTheNextStep) {
    PhysicsScene s;
    s.Ground();
    host::Node& box = s.Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
    auto* rb = box.GetComponent<host::RigidBody>();
    s.Steps(5);

    rb->Mass = 4;  // the moments scale with it
    rb->Constraints = host::RigidBodyConstraints::FreezePositionX;
    s.Steps(1);
    // The box rests on the ground and may carry a small velocity from the contact, so the impulse
    // is measured as a difference: 4 / 4 = 1 m/s.
    const Vector3 before = rb->Velocity();
    rb->AddForce({4, 0, 4}, ForceMode::Impulse);
    EXPECT_EQ(rb->Velocity().x, 0) << "frozen axis";
    EXPECT_NEAR(rb->Velocity().z - before.z, 1, 1e-5f);
    // A unit cube has m · (1 + 1) / 12 about each axis, so 4 kg gives 0.667. The moments must
    // follow the new mass without the shape changing.
    EXPECT_NEAR(rb->InertiaTensor().y, 4.0f * 2 / 12, 1e-4f);
    rb->SetVelocity({});

    s.world.SetGravity({});
    // Gravity is off at first, so that losing contact with the ground doesn't by itself move the
    // box. Falling starts once gravity is set back.
    rb->DetectCollisions = false;
    s.Steps(10);
    EXPECT_NEAR(box.Position().y, 0.5f, 1e-3f) << "no gravity, nothing to fall for";
    s.world.SetGravity({0, -9.81f, 0});
    // Twenty steps drop the box by about 0.82 m, to y = -0.32. Its top is then still above the
    // ground at about 0.18, which is why the ray from above meets it first; many more steps would
    // sink it out of reach.
    s.Steps(20);
    EXPECT_LT(box.Position().y, 0) << "passes through the ground";
    host::RaycastHit hit;
    EXPECT_TRUE(s.world.Raycast({0, 10, 0}, {0, -1, 0}, 100, ~0, hit));
    EXPECT_EQ(hit.collider.Get(), box.GetComponent<host::Collider>()) << "rays still see it";
}

TEST(RigidBodyScene, PreStepCallbacksPushAndCastInsideTheStep) {
    PhysicsScene s;
    s.Ground();
    host::Node& box = s.Box("Box", {0, 2, 0}, {1, 1, 1}, 1);
    auto* rb = box.GetComponent<host::RigidBody>();
    rb->UseGravity = false;
    int calls = 0;
    float length = 0, groundBelow = -1;
    bool inside = false;
    // The callback captures locals by reference. Since sub is declared after them it is destroyed
    // before them, and Reset below ends the calls even earlier.
    host::Subscription sub = s.world.AddPreStep([&](float dt) {
        ++calls;
        length = dt;
        inside = s.world.InStep();
        host::RaycastHit hit;
        // The ray starts at the centre of the box, so the body must be ignored to measure the
        // ground. Without gravity and with only sideways pushes, the distance stays 2 in each
        // step.
        if (s.world.Raycast(rb->WorldCenterOfMass(), {0, -1, 0}, 10, ~0, hit, rb)) groundBelow = hit.distance;
        rb->AddForceAtPosition({1, 0, 0}, rb->WorldCenterOfMass(), ForceMode::Impulse);  // at once
        rb->AddForce({0, 0, 50});  // spread over this very step
    });
    s.Steps(3);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(length, 0.02f);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(s.world.InStep());
    EXPECT_NEAR(groundBelow, 2, 1e-4f) << "the box itself is skipped";
    // An impulse of 1 on 1 kg adds 1 m/s per step. The force of 50 adds 50 · 0.02 = 1 m/s, so both
    // axes reach 3 after three steps.
    EXPECT_NEAR(rb->Velocity().x, 3, 1e-5f);
    EXPECT_NEAR(rb->Velocity().z, 3 * 50 * 0.02f, 1e-4f);
    sub.Reset();
    s.Steps(2);
    EXPECT_EQ(calls, 3);
}

// The whole state of a small busy scene, as raw bits.
std::vector<std::uint32_t> RunBusyScene() {
    PhysicsScene s;
    s.Ground(0.7f, 0.1f);
    std::vector<host::Node*> nodes;
    // Three loose columns with masses from 1 to 12, offset by less than a box's width, so the
    // boxes collide and pile up as they fall.
    for (int i = 0; i < 12; ++i)
        nodes.push_back(&s.Box("Box" + std::to_string(i),
                               {static_cast<float>(i % 3) * 0.7f, 1 + static_cast<float>(i) * 1.1f,
                                0.1f * static_cast<float>(i % 4)},
                               {1, 1, 1}, 1 + static_cast<float>(i)));
    for (int i = 0; i < 4; ++i)
        nodes.push_back(&s.Ball("Ball" + std::to_string(i), {-2, 2 + static_cast<float>(i), 0.3f}, 0.4f, 2));
    // Spins one box from the start, so that rotations take part in the comparison as well.
    nodes[3]->GetComponent<host::RigidBody>()->AddTorque({0, 50, 5}, ForceMode::Impulse);
    s.Steps(240);
    std::vector<std::uint32_t> bits;
    for (host::Node* n : nodes) {
        const Vector3 p = n->Position();
        const host::Quaternion q = n->Rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            std::uint32_t u;
            // Copying the bits makes the comparison exact: as floats, -0 would equal 0 and a NaN
            // would differ even from itself.
            std::memcpy(&u, &f, sizeof u);
            bits.push_back(u);
        }
    }
    return bits;
}

TEST(RigidBodyScene, SameRunTwiceGivesIdenticalPoses) {
    // Each call builds and discards its own scene, so state left over from the first run, or an
    // order that varies between runs, would show as a difference.
    EXPECT_EQ(RunBusyScene(), RunBusyScene());
}

}  // namespace
}  // namespace physics_test

// Drawing blends a falling body between its last two physics steps.
TEST(RigidBodyPoseScene, RendererSeesThePoseBetweenTheLastTwoSteps) {
    physics_test::PhysicsScene s;
    host::Node& box = s.Box("box", {0, 10, 0}, {1, 1, 1}, 1);
    auto* rb = box.GetComponent<host::RigidBody>();
    // The pose is read through the PoseSource interface, which the body implements, and not
    // through the body's own type.
    const host::PoseSource* source = rb;
    host::Vector3 p;
    host::Quaternion q;
    // Two steps give two real poses to blend between.
    s.Steps(1);
    s.Steps(1);
    const float before = rb->InterpolatedPosition(0).y, after = box.Position().y;
    ASSERT_LT(after, before);  // falling
    ASSERT_TRUE(source->InterpolatedPose(0.5f, p, q));
    EXPECT_NEAR(p.y, (before + after) / 2, 1e-5f);
    ASSERT_TRUE(source->InterpolatedPose(1.0f, p, q));
    // Factor 1 must give the node's own position, so a fully advanced blend agrees with the
    // simulated state.
    EXPECT_FLOAT_EQ(p.y, after);
}
