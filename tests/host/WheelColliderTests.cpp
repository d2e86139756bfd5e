#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "host/Clone.h"
#include "host/RigidBody.h"
#include "host/WheelCollider.h"
#include "host/WheelGroup.h"
#include "support/TestHost.h"

namespace {

using host::Vector2;
using host::Vector3;
using host::WheelFrictionCurve;

TEST(WheelFrictionCurve, RisesToTheExtremumFallsToTheAsymptoteAndStaysThere) {
    const WheelFrictionCurve c{0.4f, 1, 0.8f, 0.5f, 1};
    struct Point {
        float slip, value;
    };
    for (const Point& p :
         {Point{0, 0}, Point{0.2f, 0.75f}, Point{0.4f, 1}, Point{0.6f, 0.75f}, Point{0.8f, 0.5f},
          Point{1, 0.5f}, Point{5, 0.5f}, Point{-0.4f, 1}, Point{-0.2f, 0.75f}})
        EXPECT_NEAR(c.Evaluate(p.slip), p.value, 1e-6f) << "at slip " << p.slip;
    // Cornering stiffness from the first bit of slip: the slope at zero is 2·value/slip.
    EXPECT_NEAR(c.Evaluate(1e-3f) / 1e-3f, 2 * 1 / 0.4f, 0.01f);
    // Flat at both joins: no kink at the extremum or the asymptote.
    EXPECT_NEAR(c.Evaluate(0.4f - 1e-3f), c.Evaluate(0.4f + 1e-3f), 1e-4f);
    EXPECT_NEAR(c.Evaluate(0.8f - 1e-3f), 0.5f, 1e-4f);
    // Stiffness is applied by the wheel, not by the curve.
    const WheelFrictionCurve soft{0.4f, 1, 0.8f, 0.5f, 0};
    EXPECT_EQ(soft.Evaluate(0.4f), 1);
}

struct SprungCase {
    const char* name;
    std::vector<Vector2> positions;  // x, z about the centre of mass
    std::vector<float> expected;     // per wheel, for a 1000 kg body
};

class WheelSprungMasses : public ::testing::TestWithParam<SprungCase> {};

TEST_P(WheelSprungMasses, BalanceTheBodyAboutItsCentreOfMass) {
    const SprungCase& c = GetParam();
    std::vector<float> m(c.positions.size());
    host::WheelGroup::SprungMasses(c.positions, 1000, m);
    for (std::size_t i = 0; i < m.size(); ++i)
        EXPECT_NEAR(m[i], c.expected[i], 0.01f) << "wheel " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WheelSprungMasses,
    ::testing::Values(
        SprungCase{
            "Symmetric", {{-0.8f, 1.3f}, {0.8f, 1.3f}, {-0.8f, -1.3f}, {0.8f, -1.3f}}, {250, 250, 250, 250}},
        // Centre of mass 0.5 m toward the front axle of a 2.6 m wheelbase: 1.8 : 0.8 by the lever rule.
        SprungCase{"NoseHeavy",
                   {{-0.8f, 0.8f}, {0.8f, 0.8f}, {-0.8f, -1.8f}, {0.8f, -1.8f}},
                   {346.15f, 346.15f, 153.85f, 153.85f}},
        SprungCase{"OneWheel", {{3, 2}}, {1000}},
        // Two wheels balance along their line only; the offset across it cannot be helped.
        SprungCase{"TwoWheels", {{0.3f, -1}, {0.3f, 3}}, {750, 250}},
        SprungCase{"ThreeInARow", {{0, -1}, {0, 0}, {0, 1}}, {333.33f, 333.33f, 333.33f}},
        SprungCase{"AllAtOnePoint", {{1, 1}, {1, 1}}, {500, 500}},
        SprungCase{"Tricycle", {{0, 2}, {-1, -1}, {1, -1}}, {333.33f, 333.33f, 333.33f}},
        // The centre of mass outside the wheels: the far wheel would need negative mass.
        SprungCase{"Overhang", {{-1, 1}, {1, 1}, {-1, 3}, {1, 3}}, {750, 750, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(WheelSprungMasses, SixWheelsCarryTheWholeMassBalanced) {
    const std::vector<Vector2> p{{-1, 2.5f}, {1, 2.5f}, {-1, -1}, {1, -1}, {-1, -2.4f}, {1, -2.4f}};
    std::vector<float> m(p.size());
    host::WheelGroup::SprungMasses(p, 9000, m);
    EXPECT_NEAR(std::accumulate(m.begin(), m.end(), 0.0f), 9000, 0.1f);
    float mx = 0, mz = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_GT(m[i], 0);
        mx += m[i] * p[i].x;
        mz += m[i] * p[i].y;
    }
    EXPECT_NEAR(mx, 0, 0.1f);
    EXPECT_NEAR(mz, 0, 0.1f);
}

// Without a physics world the wheel keeps its data and hangs at full droop.
TEST(WheelColliderHeadless, HangsAtFullDroopAndNeverTouchesGround) {
    test::TestHost t;
    host::Node& car = t.host.CreateNode("Car");
    car.AddComponent<host::RigidBody>();
    host::Node& n = t.host.CreateNode("Wheel", &car);
    n.SetLocalPosition({1, 0, 2});
    auto* wheel = n.AddComponent<host::WheelCollider>();
    wheel->Center = {0, -0.1f, 0};
    wheel->SetMotorTorque(100);
    wheel->SetBrakeTorque(-5);
    wheel->SetSteerAngle(90);
    wheel->ConfigureVehicleSubsteps(10, 4, 2);
    for (int i = 0; i < 3; ++i)
        t.Frame();
    EXPECT_EQ(wheel->BrakeTorque(), 0);
    EXPECT_FALSE(wheel->IsGrounded());
    host::WheelHit hit;
    hit.force = 7;
    EXPECT_FALSE(wheel->GetGroundHit(hit));
    EXPECT_EQ(hit.force, 7);  // untouched
    EXPECT_EQ(wheel->Rpm(), 0);
    EXPECT_EQ(wheel->SubstepCount(), 0);
    EXPECT_EQ(wheel->AttachedRigidbody(), car.GetComponent<host::RigidBody>());
    Vector3 p;
    host::Quaternion q;
    wheel->GetWorldPose(p, q);
    EXPECT_NEAR(p.x, 1, 1e-6f);
    EXPECT_NEAR(p.y, -0.1f - 0.3f, 1e-6f);
    EXPECT_NEAR(p.z, 2, 1e-6f);
    // Steered 90° right: the wheel's axle points backward.
    const Vector3 axle = q * Vector3::Right();
    EXPECT_NEAR(axle.z, -1, 1e-5f);
    EXPECT_TRUE(t.Errors().empty());
}

TEST(WheelColliderHeadless, ClonesItsAuthoredFields) {
    test::TestHost t;
    auto* wheel = t.host.CreateNode("Wheel").AddComponent<host::WheelCollider>();
    wheel->Radius = 0.34f;
    wheel->SuspensionSpring.TargetPosition = 0.3f;
    wheel->SidewaysFriction.Stiffness = 1.7f;
    t.Registry().Register<host::WheelCollider>("WheelCollider");
    const auto* c = host::Clone(*wheel);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Radius, 0.34f);
    EXPECT_EQ(c->SuspensionSpring.TargetPosition, 0.3f);
    EXPECT_EQ(c->SidewaysFriction.Stiffness, 1.7f);
    EXPECT_EQ(c->ForwardFriction.ExtremumSlip, 0.4f);
}

}  // namespace
