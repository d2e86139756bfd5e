/*
 * Checks wheel physics from its parts up to the component: the friction curve, the split of a
 * body's mass over its wheels, the batched solver, and the collider in a host without physics. The
 * first three are fed plain numbers, with expected values from hand calculation, balance
 * conditions or a second run of the same solver. The collider tests build nodes in a test host and
 * read the state back, so they also pin default field values such as the suspension length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "host/physics/RigidBody.h"
#include "host/reflect/Clone.h"
#include "host/wheels/WheelCollider.h"
#include "host/wheels/WheelGroup.h"
#include "host/wheels/WheelSolver.h"
#include "support/TestHost.h"

namespace {

using host::Vector2;
using host::Vector3;
using host::WheelFrictionCurve;

// The points fix both the shape and the symmetry: negative slip gives the same value as positive.
// On the rise, slip 0.2 is half of 0.4 and u(2 - u) with u = 0.5 gives 0.75, where a straight line
// would give 0.5. On the fall, 0.6 lies midway between the joins and gives the mean of 1 and 0.5.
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
    // Exact equality holds the peak at its authored value even with zero stiffness.
    EXPECT_EQ(soft.Evaluate(0.4f), 1);
}

struct SprungCase {
    const char* name;
    std::vector<Vector2> positions;  // x, z about the centre of mass
    std::vector<float> expected;     // per wheel, for a 1000 kg body
};

// The case name becomes part of the test name, so it must be unique and use only letters and
// digits.
class WheelSprungMasses : public ::testing::TestWithParam<SprungCase> {};

TEST_P(WheelSprungMasses, BalanceTheBodyAboutItsCentreOfMass) {
    const SprungCase& c = GetParam();
    std::vector<float> m(c.positions.size());
    host::WheelGroup::SprungMasses(c.positions, 1000, m);
    for (std::size_t i = 0; i < m.size(); ++i)
        EXPECT_NEAR(m[i], c.expected[i], 0.01f) << "wheel " << i;
}

// Where the layout allows it, masses sum to 1000 and their moments about the origin cancel: in
// TwoWheels, 750 at z = -1 balances 250 at z = 3. Overhang is the exception. Exact balance would
// need 750, 750, -250, -250; the negative shares become zero and the others are not scaled down,
// so the expected sum is 1500.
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

// Three axles can balance in more than one way, so this checks the conditions and not particular
// masses: full total, a positive share per wheel and no net moment on either axis. The y of each
// Vector2 holds the z offset.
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
    // The negative torque set above is clamped to zero.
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
    // The centre offset of -0.1 less the default suspension length of 0.3, with the car at the
    // origin.
    EXPECT_NEAR(p.y, -0.1f - 0.3f, 1e-6f);
    EXPECT_NEAR(p.z, 2, 1e-6f);
    // Steered 90° right: the wheel's axle points backward.
    const Vector3 axle = q * Vector3::Right();
    EXPECT_NEAR(axle.z, -1, 1e-5f);
    EXPECT_TRUE(t.Errors().empty());
}

// A body in lane k of a batch of n comes out exactly as it would solved alone, whether the batch
// runs on four lanes or on eight.
TEST(WheelSolver, EveryLaneIsSolvedAsIfAlone) {
    const WheelFrictionCurve fwdCurve{0.4f, 1, 0.8f, 0.5f, 1}, sideCurve{0.2f, 1, 0.5f, 0.75f, 1};
    struct Case {
        host::WheelSolver::Body body;
        std::vector<host::WheelSolver::Wheel> wheels;
    };
    // Builds a different body for each k, so that values leaking between lanes would show. Cases
    // 0, 3 and 6 creep at 0.2 with brakes on; the others move at 8 + k with brakes off. Several
    // inputs are derived and must be changed together: invRadius and invInertia are reciprocals,
    // and the hMotor, hold and spinKeep terms already include the step h.
    auto make = [&](int k) {
        const float f = static_cast<float>(k);
        Case c;
        host::WheelSolver::Body& b = c.body;
        b.velocity = {0.3f * f, -0.05f, k % 3 == 0 ? 0.2f : 8 + f};
        b.angularVelocity = {0.01f * f, 0.15f - 0.04f * f, -0.02f};
        b.gravity = {0, -9.81f, 0};
        b.linFactor = Vector3::One() * (1 / (1200 + 100 * f));
        b.angFactor = {1, 1, 1};
        b.invInertia[0] = {1 / 2200.0f, 0, 0};
        b.invInertia[1] = {0, 1 / (2500 + f), 0};
        b.invInertia[2] = {0, 0, 1 / 450.0f};
        b.h = 0.02f / 13;
        b.share = 1;
        for (int w = 0; w < 4; ++w) {
            host::WheelSolver::Wheel in;
            const float steer = w < 2 ? 0.05f * f : 0, x = w % 2 ? 0.8f : -0.8f, z = w < 2 ? 1.3f : -1.3f;
            in.n = Vector3{0.02f * f, 1, 0}.Normalized();
            in.s = {std::cos(steer), 0, -std::sin(steer)};
            // The order of the cross product matters: unsteered on flat ground, x cross y gives
            // +z, which is forward.
            in.f = host::Cross(in.s, in.n);
            in.up = {0, 1, 0};
            in.rp = {x, -0.85f, z};
            in.ra = {x, -0.8f, z};
            in.travel = 0.3f;
            in.targetX = 0.15f;
            in.spring = 35000;
            in.damper = 4500;
            in.sprung = 300 + 25 * f;
            in.cap = 3 * in.sprung * 9.81f;
            in.radius = 0.5f;
            in.invRadius = 2;
            in.inertia = 2.5f;
            in.invInertia = 0.4f;
            in.brake = k % 3 == 0 ? 3000.0f : 0.0f;  // parked: some wheels held
            in.hMotor = (w >= 2 ? 300 + 40 * f : 0) * b.h;
            in.hMotorSpin = in.hMotor * in.invInertia;
            in.hold = in.brake * b.h;
            in.hBrakeSpin = in.hold * in.invInertia;
            in.spinKeep = 1 / (1 + b.h * 0.25f * in.invInertia);
            in.fwd.Load(fwdCurve);
            in.side.Load(sideCurve);
            in.x = 0.12f + 0.01f * f;
            // Rolling spin is speed over radius; the rear wheels turn faster by 0.5 k. For k = 1
            // the front gets 18 and the rear 18.5.
            in.spin = b.velocity.z / 0.5f + (w >= 2 ? 0.5f * f : 0);
            in.lastFx = 100 * (f - 2);
            in.lastFy = 40 * (1.5f - static_cast<float>(w));
            c.wheels.push_back(in);
        }
        return c;
    };
    // Every number out of a batch's lanes, in order.
    auto solve = [](host::WheelSolver& solver, const std::vector<Case>& cases) {
        // The 13 matches the divisor in the body's h, 0.02 / 13, so change both together. The same
        // solver object serves every call, so results also must not depend on the batch before.
        solver.Begin(static_cast<int>(cases.size()), 4, 13);
        for (std::size_t l = 0; l < cases.size(); ++l) {
            solver.SetBody(static_cast<int>(l), cases[l].body);
            for (int w = 0; w < 4; ++w)
                solver.SetWheel(static_cast<int>(l), w, cases[l].wheels[static_cast<std::size_t>(w)]);
        }
        solver.Run();
        std::vector<std::vector<float>> out;
        for (std::size_t l = 0; l < cases.size(); ++l) {
            const int lane = static_cast<int>(l);
            const Vector3 v = solver.Velocity(lane), om = solver.AngularVelocity(lane);
            // Six body values and eleven for each of four wheels make 50 floats per lane.
            std::vector<float> lanes{v.x, v.y, v.z, om.x, om.y, om.z};
            for (int w = 0; w < 4; ++w) {
                const auto r = solver.Result(lane, w);
                lanes.insert(lanes.end(), {r.x, r.spin, r.angle, r.lastFx, r.lastFy, r.force, r.forwardSlip,
                                           r.sidewaysSlip, r.impulse.x, r.impulse.y, r.impulse.z});
            }
            out.push_back(lanes);
        }
        return out;
    };
    std::vector<Case> cases;
    for (int k = 0; k < host::WheelSolver::kLanes; ++k)
        cases.push_back(make(k));
    host::WheelSolver solver;
    // Three bodies do not fill the lanes, so the unused ones must not disturb the rest; the second
    // pass fills them all.
    for (std::size_t n : {std::size_t{3}, cases.size()}) {
        const std::vector<Case> batch(cases.begin(), cases.begin() + static_cast<std::ptrdiff_t>(n));
        const auto together = solve(solver, batch);
        for (std::size_t l = 0; l < n; ++l) {
            const auto alone = solve(solver, {cases[l]});
            ASSERT_EQ(alone[0].size(), together[l].size());
            // The comparison is bit for bit, with no tolerance, so even a different rounding order
            // between lane widths fails.
            EXPECT_EQ(std::memcmp(alone[0].data(), together[l].data(), alone[0].size() * sizeof(float)), 0)
                << "lane " << l << " of " << n;
        }
    }
    // Guards the test itself: if the cases gave equal results, swapped lanes would go unnoticed.
    EXPECT_NE(solve(solver, {cases[0]})[0], solve(solver, {cases[1]})[0]) << "the cases differ";
}

TEST(WheelColliderHeadless, ClonesItsAuthoredFields) {
    test::TestHost t;
    auto* wheel = t.host.CreateNode("Wheel").AddComponent<host::WheelCollider>();
    wheel->Radius = 0.34f;
    wheel->SuspensionSpring.TargetPosition = 0.3f;
    wheel->SidewaysFriction.Stiffness = 1.7f;
    // The type is registered before Clone is called. Of the values checked below, the forward slip
    // of 0.4 was never set here and is the default.
    t.Registry().Register<host::WheelCollider>("WheelCollider");
    const auto* c = host::Clone(*wheel);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Radius, 0.34f);
    EXPECT_EQ(c->SuspensionSpring.TargetPosition, 0.3f);
    EXPECT_EQ(c->SidewaysFriction.Stiffness, 1.7f);
    EXPECT_EQ(c->ForwardFriction.ExtremumSlip, 0.4f);
}

}  // namespace
