/*
 * Checks hinge and configurable joints by simulating small scenes and comparing angles, speeds,
 * anchors and positions with worked-out values. Most hinge tests share MakeBar, which hangs a 1 m
 * bar by one end; a test sets limits, spring or motor on it before stepping. Joint settings take
 * effect when a step runs, so tests change properties first and read results afterwards. Breaking
 * is tested through a component on the joint's own node that stores each reported force. Angles
 * are in degrees, and a fall from the start pose turns the bar in the negative direction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/PhysicsScene.h"
#include "host/physics/ConfigurableJoint.h"
#include "host/physics/HingeJoint.h"

namespace physics_test {
namespace {

using host::Vector3;

// Counts the breaks its node hears about.
class BreakLog final : public host::Component {
public:
    using host::Component::Component;
    // One entry per report, so the size also shows whether a joint broke more than once.
    std::vector<float> forces;
    void OnJointBreak(float force) override { forces.push_back(force); }
};

// A 1 m bar lying along +x from a hinge at the origin whose axis is z, so gravity swings it down.
struct Bar {
    host::Node* node;
    host::RigidBody* body;
    host::HingeJoint* hinge;
};

Bar MakeBar(PhysicsScene& s, float mass = 1) {
    host::Node& n = s.Box("Bar", {0.5f, 3, 0}, {1, 0.1f, 0.1f}, mass);
    auto* hinge = n.AddComponent<host::HingeJoint>();
    // In the node's local space. With the centre at (0.5, 3, 0) the hinge point is (0, 3, 0) in
    // the world, the point the tests measure against.
    hinge->Anchor = {-0.5f, 0, 0};
    hinge->Axis = {0, 0, 1};
    return {&n, n.GetComponent<host::RigidBody>(), hinge};
}

TEST(JointScene, HingeStopsAtItsLimitsAndKeepsItsAnchor) {
    PhysicsScene s;
    Bar bar = MakeBar(s);
    bar.hinge->UseLimits = true;
    bar.hinge->Limits = {-30, 30, 0};
    float extreme = 0;
    for (int i = 0; i < 150; ++i) {
        s.Steps(1);
        extreme = std::max(extreme, std::fabs(bar.hinge->Angle()));
        // Checked in each step and not just at the end, because hitting the limit is when the
        // anchor is most likely to be pulled away.
        EXPECT_LT(Distance(bar.node->TransformPoint({-0.5f, 0, 0}), {0, 3, 0}), 0.01f) << "step " << i;
    }
    // Allows the bar to overshoot its 30 degree limit by 1.5 degrees on impact.
    EXPECT_LT(extreme, 31.5f);
    EXPECT_NEAR(std::fabs(bar.hinge->Angle()), 30, 1.5f);
    // Falling clockwise seen from +z is a negative turn about +z.
    EXPECT_LT(bar.hinge->Angle(), 0);
    EXPECT_LT(bar.node->TransformPoint({0.5f, 0, 0}).y, 3) << "the free end hangs below the hinge";
}

TEST(JointScene, HingeWithoutLimitsSwingsThroughTheBottom) {
    PhysicsScene s;
    Bar bar = MakeBar(s);
    s.Steps(20);
    EXPECT_LT(bar.hinge->Angle(), -60);
    EXPECT_LT(bar.hinge->Velocity(), -100) << "deg/s, still swinging down";
}

TEST(JointScene, HingeSpringPullsToItsTarget) {
    PhysicsScene s;
    Bar bar = MakeBar(s);
    // Without gravity the only rest position is the spring's target of 45 degrees. The bar's
    // weight would otherwise hold it somewhat lower.
    bar.body->UseGravity = false;
    bar.hinge->UseSpring = true;
    bar.hinge->Spring = {20, 2, 45};
    s.Steps(250);
    EXPECT_NEAR(bar.hinge->Angle(), 45, 1.0f);
    EXPECT_NEAR(bar.hinge->Velocity(), 0, 1.0f);
}

TEST(JointScene, HingeMotorDrivesTheSpeed) {
    PhysicsScene s;
    Bar bar = MakeBar(s);
    bar.body->UseGravity = false;
    bar.hinge->UseMotor = true;
    // The first value is the target speed, 90 degrees per second. Gravity is off so that the bar's
    // weight does not speed it up or slow it down.
    bar.hinge->Motor = {90, 50, false};
    s.Steps(50);
    EXPECT_NEAR(bar.hinge->Velocity(), 90, 2);
    EXPECT_GT(bar.hinge->Angle(), 30);
}

TEST(JointScene, JointConnectsWhereTheNodesAreWhenItsStepComes) {
    PhysicsScene s;
    Bar bar = MakeBar(s);
    // The joint already exists here but no step has run. It must therefore attach at 10.5 - 0.5 =
    // 10 on x, not at 0 where the bar was created.
    bar.node->SetPosition({10.5f, 3, 0});  // moved before the first step
    bar.body->UseGravity = false;
    s.Steps(2);
    // Comes after the first steps, so the joint is in place when the free end is pushed. An upward
    // push at that end is a positive turn about +z.
    bar.body->AddForceAtPosition({0, 1, 0}, bar.node->TransformPoint({0.5f, 0, 0}), host::ForceMode::Impulse);
    s.Steps(10);
    EXPECT_LT(Distance(bar.node->TransformPoint({-0.5f, 0, 0}), {10, 3, 0}), 0.01f);
    EXPECT_GT(bar.hinge->Angle(), 10) << "swung up about the anchor";
    EXPECT_NEAR(bar.hinge->ConnectedAnchor.x, 10, 1e-4f) << "world space: no connected body";
}

// One row of the table below: the two thresholds and whether the block's load should exceed one of
// them.
struct BreakCase {
    float breakForce;
    float breakTorque;
    bool breaks;
};

class JointBreakScene : public ::testing::TestWithParam<BreakCase> {};

// A 10 kg block hangs from a hinge 1 m beside it: the joint carries its weight (98 N) and a
// torque of 98 N·m about the anchor while it hangs still (spring-locked at the start pose).
TEST_P(JointBreakScene, JointBreaksOnceAboveItsBreakForce) {
    const BreakCase c = GetParam();
    PhysicsScene s;
    host::Node& block = s.Box("Block", {1, 5, 0}, {0.5f, 0.5f, 0.5f}, 10);
    auto* hinge = block.AddComponent<host::HingeJoint>();
    hinge->Anchor = {-1, 0, 0};
    hinge->Axis = {0, 0, 1};
    hinge->UseLimits = true;
    // Equal limits lock the hinge at its start angle. A free hinge would let the block swing down
    // and would not carry the torque the test needs.
    hinge->Limits = {0, 0, 0};
    hinge->BreakForce = c.breakForce;
    hinge->BreakTorque = c.breakTorque;
    auto* log = block.AddComponent<BreakLog>();
    s.Steps(30);
    // The joint still exists on this branch, so `hinge` may be read. After a break the component
    // is destroyed, and the checks below look it up again instead of using the pointer.
    if (!c.breaks) {
        EXPECT_TRUE(log->forces.empty());
        EXPECT_NEAR(block.Position().y, 5, 0.01f);
        EXPECT_NEAR(hinge->CurrentForce().y, 98.1f, 1.0f);
        EXPECT_NEAR(std::fabs(hinge->CurrentTorque().z), 98.1f, 2.0f);
        EXPECT_EQ(s.world.ConstraintCount(), 1);
        return;
    }
    ASSERT_EQ(log->forces.size(), 1u);
    EXPECT_GT(log->forces[0], 50) << "the force that broke it";
    EXPECT_EQ(block.GetComponent<host::HingeJoint>(), nullptr) << "the broken joint was destroyed";
    EXPECT_EQ(s.world.ConstraintCount(), 0);
    EXPECT_LT(block.Position().y, 3.5f) << "falls free";
}

INSTANTIATE_TEST_SUITE_P(Limits, JointBreakScene,
                         ::testing::Values(BreakCase{200, host::Mathf::Infinity, false},
                                           BreakCase{50, 1e6f, true}, BreakCase{1e6f, 50, true},
                                           BreakCase{1e6f, 150, false}));

TEST(JointScene, ConfigurableJointLimitsOnlyItsLimitedAxes) {
    PhysicsScene s;
    host::Node& slider = s.Box("Slider", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 2);
    auto* joint = slider.AddComponent<host::ConfigurableJoint>();
    using M = host::ConfigurableJointMotion;
    joint->XMotion = M::Locked;
    joint->YMotion = M::Limited;
    joint->ZMotion = M::Locked;
    joint->AngularXMotion = joint->AngularYMotion = joint->AngularZMotion = M::Locked;
    joint->LinearLimit.Limit = 0.5f;
    // Gives the slider 3 m/s along both locked axes. Without the locks it would drift far from x =
    // 0 and z = 0 in 60 steps.
    slider.GetComponent<host::RigidBody>()->AddForce({3, 0, 3}, host::ForceMode::VelocityChange);
    s.Steps(60);
    // 5 minus the limit of 0.5. The position is checked from one side only, since gravity keeps
    // the slider against the lower end.
    EXPECT_NEAR(slider.Position().y, 4.5f, 0.02f) << "drops to its limit";
    EXPECT_NEAR(slider.Position().x, 0, 0.01f);
    EXPECT_NEAR(slider.Position().z, 0, 0.01f);

    joint->YMotion = M::Free;  // picked up by the next step
    s.Steps(20);
    EXPECT_LT(slider.Position().y, 4);
}

TEST(JointScene, ConnectedBodiesDoNotCollideUnlessAsked) {
    for (bool collide : {false, true}) {
        PhysicsScene s;
        host::Node& a = s.Box("A", {0, 5, 0}, {1, 1, 1}, 1);
        // A kinematic body is not moved by gravity or contacts, so any change in the distance
        // comes from B.
        a.GetComponent<host::RigidBody>()->IsKinematic = true;
        host::Node& b = s.Box("B", {0.5f, 5, 0}, {1, 1, 1}, 1);  // overlapping A by half
        b.GetComponent<host::RigidBody>()->UseGravity = false;
        // Free axes mean the joint itself never holds or moves B. Whether B shifts then depends on
        // collision alone.
        auto* joint = b.AddComponent<host::ConfigurableJoint>();  // every axis free
        joint->ConnectedBody = a.GetComponent<host::RigidBody>();
        joint->EnableCollision = collide;
        auto* log = b.AddComponent<ContactLog>();
        s.Steps(5);
        EXPECT_EQ(log->entries.empty(), !collide);
        if (collide)
            EXPECT_GT(b.Position().x, 0.6f) << "pushed out of A";
        else
            EXPECT_NEAR(b.Position().x, 0.5f, 1e-4f) << "left where it was";
        // The anchor is B's centre in A's space, 0.5 - 0 = 0.5. It is read after stepping and must
        // be the same even when B has been pushed away.
        EXPECT_NEAR(joint->ConnectedAnchor.x, 0.5f, 1e-4f) << "worked out from the anchor";
    }
}

}  // namespace
}  // namespace physics_test
