#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/PhysicsScene.h"
#include "host/wheels/WheelCollider.h"
#include "host/wheels/WheelGroup.h"

namespace physics_test {
namespace {

using host::Quaternion;
using host::Vector3;
using host::WheelCollider;
using host::WheelHit;

constexpr float kSlope = 5.7105931f;  // degrees: a 10 % grade

// A 1500 kg box on four default wheels (front left, front right, rear left, rear right), resting
// with its centre 0.85 m above the ground when the suspension sits at its target.
struct Car {
    host::Node* node = nullptr;
    host::RigidBody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};

    void Motor(float torque, bool rearOnly = false) {
        for (int i = rearOnly ? 2 : 0; i < 4; ++i)
            wheels[static_cast<std::size_t>(i)]->SetMotorTorque(torque);
    }
    void Brake(float torque) {
        for (auto* w : wheels)
            w->SetBrakeTorque(torque);
    }
    void Steer(float degrees) {
        wheels[0]->SetSteerAngle(degrees);
        wheels[1]->SetSteerAngle(degrees);
    }
    // Compression from the drawn pose: the wheel centre hangs travel - x below its top position.
    static float Compression(const WheelCollider& w) {
        Vector3 p;
        Quaternion q;
        w.GetWorldPose(p, q);
        const Vector3 top = w.GetNode().TransformPoint(w.Center);
        return w.SuspensionDistance - host::Dot(top - p, w.GetNode().Up());
    }
    Vector3 LocalVelocity() const { return host::Inverse(node->Rotation()) * body->Velocity(); }
};

Car BuildCar(PhysicsScene& s, const Vector3& position, const Quaternion& rotation = {}) {
    Car car;
    car.node = &s.Node("Car", position);
    car.node->SetRotation(rotation);
    car.node->AddComponent<host::BoxCollider>()->Size = {1.8f, 0.6f, 4.2f};
    car.body = car.node->AddComponent<host::RigidBody>();
    car.body->Mass = 1500;
    car.body->SleepLinearThreshold = car.body->SleepAngularThreshold = 0;  // no sleeping unless asked
    const std::array<Vector3, 4> corners{
        {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}}};
    for (std::size_t i = 0; i < 4; ++i) {
        host::Node& n = s.Node("Wheel", {}, car.node);
        n.SetLocalPosition(corners[i]);
        car.wheels[i] = n.AddComponent<WheelCollider>();
    }
    return car;
}

// A flat triangle-mesh road, optionally tilted about x (positive: downhill toward +z).
void Road(PhysicsScene& s, float tiltDegrees = 0) {
    host::Node& n = s.Node("Road");
    n.SetRotation(Quaternion::AngleAxis(tiltDegrees, Vector3::Right()));
    n.AddComponent<host::MeshCollider>()->SetSharedMesh(FlatGrid(400, 40));
}

int Steps(float seconds, PhysicsScene& s) {
    return static_cast<int>(std::lround(seconds / s.Dt()));
}

TEST(WheelColliderScene, SettlesAtTheTargetCompressionAndStaysStill) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 1.0f, 0});
    s.Steps(Steps(2, s));
    for (auto* w : car.wheels) {
        EXPECT_TRUE(w->IsGrounded());
        EXPECT_NEAR(Car::Compression(*w), 0.15f, 0.003f);
        EXPECT_FLOAT_EQ(w->SprungMass(), 375);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, 375 * 9.81f, 30);
        EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
        EXPECT_NEAR(hit.forwardDir.z, 1, 1e-5f);
        EXPECT_NEAR(hit.sidewaysDir.x, 1, 1e-5f);
    }
    EXPECT_NEAR(car.node->Position().y, 0.85f, 0.003f);
    // No buzz: it stays put, step after step.
    float fastest = 0, fastestSpin = 0;
    for (int i = 0; i < Steps(2, s); ++i) {
        s.Steps(1);
        fastest = std::max(fastest, car.body->Velocity().Magnitude());
        fastestSpin = std::max(fastestSpin, car.body->AngularVelocity().Magnitude());
    }
    EXPECT_LT(fastest, 1e-3f);
    EXPECT_LT(fastestSpin, 1e-3f);
    for (auto* w : car.wheels)
        EXPECT_NEAR(w->Rpm(), 0, 0.05f);
}

// The sprung masses balance the body about its centre of mass, and the preloads then hold every
// corner at its target: the car sits level even when it is nose-heavy.
TEST(WheelColliderScene, CentreOfMassOffsetShiftsTheSprungMassesAndTheCarStaysLevel) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.9f, 0});
    car.body->SetCenterOfMass({0, 0, 0.5f});
    s.Steps(Steps(3, s));
    // Wheels 1.3 m either side of the middle, the centre of mass 0.5 m forward: the lever rule.
    const float front = 1500 * (1.8f / 2.6f) / 2, rear = 1500 * (0.8f / 2.6f) / 2;
    EXPECT_NEAR(car.wheels[0]->SprungMass(), front, 0.05f);
    EXPECT_NEAR(car.wheels[1]->SprungMass(), front, 0.05f);
    EXPECT_NEAR(car.wheels[2]->SprungMass(), rear, 0.05f);
    EXPECT_NEAR(car.wheels[3]->SprungMass(), rear, 0.05f);
    for (auto* w : car.wheels)
        EXPECT_NEAR(Car::Compression(*w), 0.15f, 0.003f);
    EXPECT_LT(host::Angle(car.node->Rotation(), Quaternion::Identity()), 0.1f);
}

struct SlopeCase {
    const char* name;
    float yaw;  // degrees of the car about up on the slope: 0 nose downhill, 90 across
    bool brakes;
};

class WheelColliderSlopeScene : public ::testing::TestWithParam<SlopeCase> {};

// Held wheels and sticky tyres stop the car exactly; the slip curve alone would let it creep.
TEST_P(WheelColliderSlopeScene, ParkedCarDoesNotCreep) {
    PhysicsScene s;
    Road(s, kSlope);
    const Quaternion tilt = Quaternion::AngleAxis(kSlope, Vector3::Right());
    Car car =
        BuildCar(s, tilt * Vector3{0, 0.86f, 0}, tilt * Quaternion::AngleAxis(GetParam().yaw, Vector3::Up()));
    if (GetParam().brakes) car.Brake(1500);
    s.Steps(Steps(2, s));
    const Vector3 start = car.node->Position();
    s.Steps(Steps(20, s));
    EXPECT_LT(host::Distance(car.node->Position(), start), 0.01f);
    EXPECT_LT(car.body->Velocity().Magnitude(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelColliderSlopeScene,
                         ::testing::Values(SlopeCase{"NoseDownhill", 0, true},
                                           SlopeCase{"NoseUphill", 180, true},
                                           SlopeCase{"Across", 90, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WheelColliderScene, WithoutBrakesACarRollsDownTheSlope) {
    PhysicsScene s;
    Road(s, kSlope);
    const Quaternion tilt = Quaternion::AngleAxis(kSlope, Vector3::Right());
    Car car = BuildCar(s, tilt * Vector3{0, 0.86f, 0}, tilt);
    s.Steps(Steps(3, s));
    EXPECT_GT(car.LocalVelocity().z, 1.5f);  // about g·sin(slope)·t less the wheels' inertia
    EXPECT_GT(car.wheels[0]->Rpm(), 0);
}

struct DriveCase {
    const char* name;
    float torque;
};

class WheelColliderDriveScene : public ::testing::TestWithParam<DriveCase> {};

// Positive torque rolls the car forward: positive rpm, negative (driving) slip, forward speed.
TEST_P(WheelColliderDriveScene, MotorTorqueDrivesTheCar) {
    const float torque = GetParam().torque;
    const float sign = torque > 0 ? 1.0f : -1.0f;
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(0.5f, s));
    car.Motor(torque);
    s.Steps(Steps(1, s));
    const float v1 = car.LocalVelocity().z;
    s.Steps(Steps(1, s));
    const float v2 = car.LocalVelocity().z;
    EXPECT_GT(sign * v1, 0.5f);
    EXPECT_GT(sign * v2, sign * v1 + 0.5f);  // still accelerating
    EXPECT_NEAR(car.LocalVelocity().x, 0, 0.01f);
    for (auto* w : car.wheels) {
        EXPECT_GT(sign * w->Rpm(), 0);
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_LT(sign * hit.forwardSlip, 0);
        EXPECT_GT(sign * hit.forwardSlip, -0.4f);  // gripping, not spinning away
    }
    // Rolling: the tread keeps up with the ground.
    const float rim = car.wheels[2]->Rpm() * 2 * host::Mathf::PI / 60 * car.wheels[2]->Radius;
    EXPECT_NEAR(rim, v2, 0.1f * std::fabs(v2));
    // The drawn wheel turns by the spin each step, about its axle, top toward the way it rolls.
    Vector3 p;
    Quaternion before, after;
    car.wheels[2]->GetWorldPose(p, before);
    s.Steps(1);
    car.wheels[2]->GetWorldPose(p, after);
    const Quaternion turn = host::Inverse(before) * after;
    const float spin = car.wheels[2]->Rpm() * 2 * host::Mathf::PI / 60;
    EXPECT_NEAR(2 * std::asin(turn.x * (turn.w < 0 ? -1.0f : 1.0f)), spin * s.Dt(), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelColliderDriveScene,
                         ::testing::Values(DriveCase{"Forward", 600}, DriveCase{"Reverse", -600}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WheelColliderScene, TooMuchTorqueSpinsTheWheels) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(0.5f, s));
    car.Motor(6000, true);
    s.Steps(Steps(0.5f, s));
    WheelHit rear, front;
    ASSERT_TRUE(car.wheels[2]->GetGroundHit(rear));
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(front));
    EXPECT_LT(rear.forwardSlip, -0.8f);
    EXPECT_NEAR(front.forwardSlip, 0, 0.05f);  // undriven wheels just roll
    EXPECT_GT(car.LocalVelocity().z, 1);
}

struct SteerCase {
    const char* name;
    float steer;
};

class WheelColliderSteerScene : public ::testing::TestWithParam<SteerCase> {};

// Positive steer turns right: the body yaws about +y and the car's path bends toward +x.
TEST_P(WheelColliderSteerScene, SteeringTurnsTheCarItsWay) {
    const float steer = GetParam().steer;
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(0.5f, s));
    car.body->SetVelocity({0, 0, 15});
    for (auto* w : car.wheels)
        w->ConfigureVehicleSubsteps(40, 13, 8);
    s.Steps(Steps(0.5f, s));  // the wheels spin up to the road
    car.Motor(150, true);     // roughly holds the speed
    car.Steer(steer);
    s.Steps(Steps(1.5f, s));
    const float yawRate = car.body->AngularVelocity().y;
    EXPECT_GT(yawRate * steer, 0);
    EXPECT_GT(std::fabs(yawRate), 0.2f);
    EXPECT_LT(std::fabs(yawRate), 1.2f);  // a steady turn, no spin-out
    EXPECT_GT(car.node->Position().x * steer, 0);
    WheelHit hit;
    // The outer front wheel: the inner one may lift in a turn this tight.
    ASSERT_TRUE(car.wheels[steer > 0 ? 0 : 1]->GetGroundHit(hit));
    // The steered wheel's heading turned by the steer angle (toward +x for positive steer).
    EXPECT_GT(host::Angle(hit.forwardDir, car.node->Forward()), std::fabs(steer) - 0.5f);
    EXPECT_GT(host::Dot(hit.forwardDir, car.node->Right()) * steer, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelColliderSteerScene,
                         ::testing::Values(SteerCase{"Right", 8}, SteerCase{"Left", -8}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WheelColliderScene, HardBrakingLocksTheWheels) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(0.5f, s));
    car.body->SetVelocity({0, 0, 20});
    s.Steps(Steps(1, s));
    ASSERT_GT(car.wheels[0]->Rpm(), 300);
    car.Brake(8000);
    s.Steps(Steps(0.5f, s));
    for (auto* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.forwardSlip, 1, 0.02f);
        EXPECT_EQ(w->Rpm(), 0);
    }
    const float sliding = car.LocalVelocity().z;
    EXPECT_GT(sliding, 5);
    EXPECT_LT(sliding, 18);
    s.Steps(Steps(6, s));
    EXPECT_LT(car.body->Velocity().Magnitude(), 1e-3f);  // stopped, and held there
}

TEST(WheelColliderScene, AirborneWheelsHaveNoHitAndSpinFromTheirTorqueOnly) {
    PhysicsScene s;
    Car car = BuildCar(s, {0, 100, 0});
    car.wheels[0]->SetMotorTorque(100);
    car.wheels[1]->SetMotorTorque(100);
    car.wheels[1]->SetBrakeTorque(300);
    const int n = Steps(1, s);
    s.Steps(n);
    for (auto* w : car.wheels) {
        WheelHit hit;
        EXPECT_FALSE(w->IsGrounded());
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_NEAR(Car::Compression(*w), 0, 1e-5f);  // drawn at full droop
    }
    // I·dω/dt = τ − c·ω with I = ½·20·0.5² = 2.5 kg·m² and c = 0.25 N·m·s.
    const float t = static_cast<float>(n) * s.Dt();
    const float expected = 100 / 0.25f * (1 - std::exp(-0.25f * t / 2.5f));
    EXPECT_NEAR(car.wheels[0]->Rpm(), expected * 60 / (2 * host::Mathf::PI), 1.0f);
    EXPECT_EQ(car.wheels[1]->Rpm(), 0);  // the brake beats the motor
    EXPECT_EQ(car.wheels[2]->Rpm(), 0);
    // The wheels push nothing: the body falls freely.
    EXPECT_NEAR(car.body->Velocity().y, -9.81f * t, 1e-3f);
    EXPECT_NEAR(car.body->AngularVelocity().Magnitude(), 0, 1e-6f);
}

TEST(WheelColliderScene, ZeroStiffnessTakesTheGripAway) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(0.5f, s));
    for (auto* w : car.wheels) {
        w->ForwardFriction.Stiffness = 0;
        w->SidewaysFriction.Stiffness = 0;
    }
    car.body->SetVelocity({2, 0, 0});
    car.Motor(300);
    s.Steps(Steps(1, s));
    EXPECT_NEAR(car.body->Velocity().x, 2, 0.01f);  // slides on sideways
    EXPECT_NEAR(car.body->Velocity().z, 0, 0.01f);  // the motor only spins the wheels
    EXPECT_GT(car.wheels[0]->Rpm(), 100);
    for (auto* w : car.wheels) {
        EXPECT_NEAR(Car::Compression(*w), 0.15f, 0.005f);  // still carried by the springs
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        // Sliding right at 2 m/s, barely rolling: the slip angle against the 1 m/s floor.
        EXPECT_NEAR(hit.sidewaysSlip, std::atan2(2.0f, 1.0f), 2e-3f);
        EXPECT_NEAR(hit.forwardSlip, -1, 1e-3f);  // spinning freely
    }
    // Grip back: the sideways slide stops.
    for (auto* w : car.wheels) {
        w->ForwardFriction.Stiffness = 1;
        w->SidewaysFriction.Stiffness = 1;
    }
    car.Motor(0);
    car.Brake(3000);
    s.Steps(Steps(2, s));
    EXPECT_LT(car.body->Velocity().Magnitude(), 0.01f);
}

TEST(WheelColliderScene, SubstepCountFollowsTheSpeedWithHysteresis) {
    PhysicsScene s;
    Car car = BuildCar(s, {0, 100, 0});
    car.body->UseGravity = false;
    car.wheels[2]->ConfigureVehicleSubsteps(10, 13, 8);  // one call sets the whole car
    const std::pair<float, int> speeds[] = {{0, 13},   {9.9f, 13}, {10, 8},    {10.5f, 8},
                                            {9.1f, 8}, {8.9f, 13}, {9.9f, 13}, {12, 8}};
    for (const auto& [speed, expected] : speeds) {
        car.body->SetVelocity({0, 0, speed});
        s.Steps(1);
        for (auto* w : car.wheels)
            EXPECT_EQ(w->SubstepCount(), expected) << "at " << speed << " m/s";
    }
}

// A dynamic body under the car carries its weight: the wheels push it down as hard as they hold
// the car up, so the pair's momentum only changes by the car's weight.
TEST(WheelColliderScene, GroundBodiesTakeTheReaction) {
    PhysicsScene s;
    host::Node& deck = s.Box("Deck", {0, -0.5f, 0}, {8, 1, 8}, 4000);
    auto* deckBody = deck.GetComponent<host::RigidBody>();
    deckBody->UseGravity = false;
    deckBody->SleepLinearThreshold = deckBody->SleepAngularThreshold = 0;
    Car car = BuildCar(s, {0, 0.86f, 0});
    car.Motor(200);
    const int n = Steps(0.5f, s);
    s.Steps(n);
    const float t = static_cast<float>(n) * s.Dt();
    const Vector3 momentum = car.body->Velocity() * 1500 + deckBody->Velocity() * 4000;
    EXPECT_NEAR(momentum.y, -1500 * 9.81f * t, 1500 * 9.81f * t * 0.02f);
    EXPECT_NEAR(momentum.z, 0, 1);  // the drive pushes the deck back
    EXPECT_GT(car.body->Velocity().z, 0.1f);
    EXPECT_LT(deckBody->Velocity().z, -0.01f);
    EXPECT_LT(deckBody->Velocity().y, -0.5f);
}

TEST(WheelColliderScene, DisabledWheelsStopSupportingTheCar) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(1, s));
    car.wheels[0]->SetEnabled(false);
    car.wheels[1]->SetEnabled(false);
    EXPECT_FALSE(car.wheels[0]->IsGrounded());
    EXPECT_EQ(car.wheels[0]->SubstepCount(), 0);
    s.Steps(Steps(1, s));
    // The rear axle takes the whole car and the nose drops onto the road.
    EXPECT_NEAR(car.wheels[2]->SprungMass(), 750, 0.01f);
    EXPECT_LT(car.node->TransformPoint({0, -0.3f, 2.1f}).y, 0.05f);
    EXPECT_FALSE(car.wheels[0]->IsGrounded());
    for (auto* w : car.wheels)
        w->SetEnabled(false);
    EXPECT_EQ(s.Host().Statics<host::WheelGroups>().Count(), 0u);  // the last one out closes the group
    for (auto* w : car.wheels)
        w->SetEnabled(true);
    EXPECT_EQ(s.Host().Statics<host::WheelGroups>().Count(), 1u);
    s.Steps(Steps(3, s));
    EXPECT_NEAR(car.node->Position().y, 0.85f, 0.005f);
    EXPECT_LT(host::Angle(car.node->Rotation(), Quaternion::Identity()), 0.2f);
    for (auto* w : car.wheels)
        EXPECT_NEAR(w->SprungMass(), 375, 0.01f);
}

TEST(WheelColliderScene, IdleCarSleepsAndWakesWhenDriven) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    car.body->SleepLinearThreshold = 0.1f;
    car.body->SleepAngularThreshold = 0.1f;
    car.Brake(500);
    s.Steps(Steps(4, s));
    EXPECT_TRUE(car.body->IsSleeping());
    const Vector3 parked = car.node->Position();
    s.Steps(Steps(1, s));
    EXPECT_TRUE(car.body->IsSleeping());
    EXPECT_EQ(car.node->Position(), parked);
    EXPECT_NEAR(parked.y, 0.85f, 0.005f);  // it fell asleep on its springs, not in them
    car.Brake(0);
    car.Motor(400);
    s.Steps(Steps(1, s));
    EXPECT_FALSE(car.body->IsSleeping());
    EXPECT_GT(car.body->Velocity().z, 0.3f);
    EXPECT_NEAR(car.node->Position().y, 0.85f, 0.01f);  // no jolt when it woke
}

TEST(WheelColliderScene, WheelNeedsABodyAbove) {
    PhysicsScene s;
    Road(s);
    auto* loose = s.Node("Loose", {0, 0.5f, 0}).AddComponent<WheelCollider>();
    s.Steps(2);
    EXPECT_FALSE(loose->IsGrounded());
    ASSERT_EQ(s.t.Errors().size(), 1u);
    EXPECT_NE(s.t.Errors()[0].find("Loose"), std::string::npos);
}

TEST(WheelColliderScene, WheelsHangFreeWhileTheirBodyIsNotSimulated) {
    PhysicsScene s;
    Road(s);
    Car car = BuildCar(s, {0, 0.86f, 0});
    s.Steps(Steps(0.5f, s));
    ASSERT_TRUE(car.wheels[0]->IsGrounded());
    car.body->IsKinematic = true;
    s.Steps(2);
    EXPECT_FALSE(car.wheels[0]->IsGrounded());
    car.body->IsKinematic = false;
    s.Steps(2);
    EXPECT_TRUE(car.wheels[0]->IsGrounded());
    car.body->SetEnabled(false);
    s.Steps(2);
    EXPECT_FALSE(car.wheels[0]->IsGrounded());
    car.body->SetEnabled(true);
    s.Steps(Steps(1, s));
    EXPECT_TRUE(car.wheels[0]->IsGrounded());
    EXPECT_NEAR(car.node->Position().y, 0.85f, 0.005f);
}

// Two runs of the same scripted drive give the same poses, bit for bit.
TEST(WheelColliderScene, SameDriveTwiceGivesTheSamePoses) {
    auto run = [] {
        PhysicsScene s;
        Road(s);
        Car car = BuildCar(s, {0, 0.9f, 0});
        for (auto* w : car.wheels)
            w->ConfigureVehicleSubsteps(5, 13, 8);
        std::vector<float> out;
        for (int i = 0; i < 300; ++i) {
            car.Motor(i < 150 ? 800.0f : -200.0f, true);
            car.Steer(20 * std::sin(static_cast<float>(i) * 0.05f));
            car.Brake(i > 250 ? 2000.0f : 0.0f);
            s.Steps(1);
        }
        const Vector3 p = car.node->Position();
        const Quaternion q = car.node->Rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        for (auto* w : car.wheels) {
            Vector3 wp;
            Quaternion wq;
            w->GetWorldPose(wp, wq);
            out.insert(out.end(), {wp.x, wp.y, wp.z, wq.x, wq.y, wq.z, wq.w, w->Rpm()});
        }
        return out;
    };
    const std::vector<float> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_GT(std::fabs(a[0]) + std::fabs(a[2]), 5);  // it did go somewhere
}

// Cars solved side by side (or one by one where they touch others) drive exactly as they would
// alone: a drive among a dozen other cars gives the same poses, bit for bit, as the drive alone.
TEST(WheelColliderScene, ACarDrivesTheSameAloneAndInTraffic) {
    struct Drive {
        Vector3 start;
        int script;
    };
    // Throttle, steering and brakes that differ from car to car.
    auto command = [](Car& car, int script, int step) {
        const float t = static_cast<float>(step) * 0.02f + static_cast<float>(script);
        car.Motor(step < 120 + 10 * script ? 300.0f + 40.0f * static_cast<float>(script) : -100.0f,
                  script % 2 == 0);
        car.Steer(12 * std::sin(t * (1 + 0.1f * static_cast<float>(script))));
        car.Brake(script % 3 == 1 && step > 200 ? 2500.0f : 0.0f);
    };
    auto capture = [](const Car& car, std::vector<float>& out) {
        const Vector3 p = car.node->Position(), v = car.body->Velocity();
        const Quaternion q = car.node->Rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z});
        for (auto* w : car.wheels) {
            WheelHit hit;
            w->GetGroundHit(hit);
            out.insert(out.end(), {w->Rpm(), hit.force, hit.forwardSlip, hit.sidewaysSlip});
        }
    };
    // `watched` are driven and recorded; the others only drive. One car rides a loose platform,
    // so its wheels touch a body and it is solved on its own.
    auto run = [&](const std::vector<Drive>& watched, const std::vector<Drive>& others) {
        PhysicsScene s;
        Road(s);
        host::Node& deck = s.Box("Deck", {40, 0.25f, 40}, {8, 0.5f, 12}, 3000);
        deck.GetComponent<host::RigidBody>()->SleepLinearThreshold = 0;
        std::vector<std::pair<Car, int>> cars, rest;
        for (std::size_t i = 0; i < std::max(watched.size(), others.size()); ++i) {
            if (i < others.size()) rest.push_back({BuildCar(s, others[i].start), others[i].script});
            if (i < watched.size()) cars.push_back({BuildCar(s, watched[i].start), watched[i].script});
        }
        std::vector<float> out;
        for (int step = 0; step < 300; ++step) {
            for (auto& [car, script] : cars)
                command(car, script, step);
            for (auto& [car, script] : rest)
                command(car, script, step);
            s.Steps(1);
        }
        for (auto& [car, script] : cars)
            capture(car, out);
        return out;
    };
    const std::vector<Drive> watched{{{0, 0.9f, 0}, 0}, {{40, 1.4f, 40}, 3}};
    std::vector<Drive> traffic;
    for (int i = 0; i < 11; ++i)
        traffic.push_back({{-60.0f + 15.0f * static_cast<float>(i), 0.9f, -30.0f}, i + 1});
    for (std::size_t i = 0; i < watched.size(); ++i) {
        const std::vector<float> alone = run({watched[i]}, {}), among = run({watched[i]}, traffic);
        ASSERT_EQ(alone.size(), among.size());
        EXPECT_EQ(std::memcmp(alone.data(), among.data(), alone.size() * sizeof(float)), 0) << "car " << i;
    }
    const std::vector<float> both = run(watched, traffic), first = run({watched[0]}, {});
    EXPECT_EQ(std::memcmp(both.data(), first.data(), first.size() * sizeof(float)), 0);
}

// Wheels enabled before the world was installed join it, like bodies and colliders.
TEST(WheelColliderScene, WheelsWokenBeforeTheWorldJoinIt) {
    auto drive = [](bool worldFirst) {
        test::TestHost t;
        std::unique_ptr<PhysicsScene> scene;
        if (worldFirst) scene = std::make_unique<PhysicsScene>();
        host::Host& h = worldFirst ? scene->Host() : t.host;
        host::Node& road = h.CreateNode("Road");
        road.AddComponent<host::MeshCollider>()->SetSharedMesh(FlatGrid(400, 40));
        host::Node& body = h.CreateNode("Car");
        body.SetPosition({0, 0.9f, 0});
        body.AddComponent<host::BoxCollider>()->Size = {1.8f, 0.6f, 4.2f};
        auto* rb = body.AddComponent<host::RigidBody>();
        rb->Mass = 1500;
        std::vector<WheelCollider*> wheels;
        for (float x : {-0.8f, 0.8f})
            for (float z : {1.3f, -1.3f}) {
                host::Node& n = h.CreateNode("Wheel", &body);
                n.SetLocalPosition({x, -0.2f, z});
                wheels.push_back(n.AddComponent<WheelCollider>());
            }
        if (!worldFirst) engine::BulletWorld::Install(h);
        for (int i = 0; i < 100; ++i) {
            wheels[2]->SetMotorTorque(300);
            wheels[3]->SetMotorTorque(300);
            h.Frame(h.GetTime().FixedDeltaTime());
        }
        for (auto* w : wheels)
            EXPECT_TRUE(w->IsGrounded());
        const Vector3 p = body.Position();
        return std::vector<float>{p.x, p.y, p.z, wheels[2]->Rpm()};
    };
    const std::vector<float> late = drive(false), early = drive(true);
    EXPECT_GT(late[2], 1) << "driven forward";
    EXPECT_NEAR(late[1], 0.85f, 0.01f) << "held up by its wheels";
    EXPECT_EQ(late, early);
}

}  // namespace
}  // namespace physics_test
