#include "vehicle/Wheel.h"

#include <gtest/gtest.h>

#include <vector>

#include "ground/ObjectGroundEntity.h"
#include "host/math/Quaternion.h"
#include "support/CarFixture.h"

namespace vehicle_test {
namespace {

using test::CarFixture;
using test::ScriptedWheelCollider;
using test::Vehicle;

using host::Quaternion;
using host::Vector3;
using Zorvan::Wheel;

// A car on scripted colliders, with a surface of its own to stand on.
class WheelTest : public ::testing::Test {
protected:
    WheelTest() : car(s.BuildVehicle({.scripted = true})) {
        host::Node& grass = s.t.host.CreateNode("Grass");
        grassCollider = grass.AddComponent<host::BoxCollider>();
        grassEntity = grass.AddComponent<Zorvan::ObjectGroundEntity>();
        grassEntity->GroundConfig.Caption = "grass";
        grassEntity->GroundConfig.WheelStiffness = 0.8f;
    }
    Wheel& W(int i = 0) { return *car.wheels[i]; }
    ScriptedWheelCollider& C(int i = 0) { return car.Scripted(i); }

    CarFixture s{false};
    Vehicle car;
    host::BoxCollider* grassCollider = nullptr;
    Zorvan::ObjectGroundEntity* grassEntity = nullptr;
};

TEST(WheelSetupTest, WheelOutsideAVehicleRemovesItself) {
    CarFixture s(false);
    host::Node& node = s.t.host.CreateNode("Stray");
    node.AddComponent<host::WheelCollider>();
    node.AddComponent<Wheel>();
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{"[Wheel] Parents without CarController"});
    EXPECT_EQ(node.GetComponent<Wheel>(), nullptr);
    s.Steps(1);
    EXPECT_EQ(node.ComponentCount(), 1u);
}

TEST(WheelSetupTest, WheelWithoutColliderSaysSoAndStops) {
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.scripted = true});
    host::Node& node = s.t.host.CreateNode("Spare", car.root);
    auto* wheel = node.AddComponent<Wheel>();
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{"[Spare] Wheel without WheelCollider"});
    EXPECT_FALSE(wheel->Enabled());
    EXPECT_FALSE(wheel->IsGrounded());
    wheel->SetMotorTorque(100, true);
    wheel->SetSteerAngle(10);
    s.Steps(1);
}

// A wheel joining a collider that already carries load starts from that travel, not from droop.
TEST(WheelSetupTest, CreationReadsTheTravelFromTheColliderPose) {
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.scripted = true});
    host::Node& node = s.t.host.CreateNode("Spare", car.root);
    node.SetLocalPosition({0, 0.2f, 0});
    auto* collider = node.AddComponent<ScriptedWheelCollider>();
    collider->Center = {0, 0.1f, 0};
    collider->SetCompression(0.12f);  // of 0.3 m
    auto* wheel = node.AddComponent<Wheel>();
    EXPECT_NEAR(wheel->SuspensionPos(), 0.4f, 1e-5f);
    EXPECT_NEAR(wheel->PrevSuspensionPos(), 0.4f, 1e-5f);
}

TEST_F(WheelTest, CreationReadsTheDefaultSurfaceAndTheView) {
    EXPECT_EQ(W().Vehicle(), car.vehicle);
    EXPECT_EQ(W().WheelCollider(), car.colliders[0]);
    EXPECT_EQ(W().CurrentGroundConfig(), s.DefaultConfig());
    EXPECT_EQ(W().GroundStiffness(), 1);
    EXPECT_TRUE(W().IsInited());
    EXPECT_EQ(W().InitHealth(), 100);
    EXPECT_TRUE(host::Approximately(W().LocalPositionOnAwake(), Vector3{-0.8f, 0, 1.3f}));
    ASSERT_EQ(W().ViewChilds().size(), 1u);
    EXPECT_EQ(W().ViewChilds()[0]->Name(), "Rim");
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());
}

struct MotorCase {
    bool drive;
    bool force;
    float expected;
};

TEST_F(WheelTest, MotorTorqueReachesDriveWheelsOrWhenForced) {
    for (const MotorCase& c : {MotorCase{false, false, 7}, MotorCase{false, true, 250},
                               MotorCase{true, false, 250}, MotorCase{true, true, 250}}) {
        W().DriveWheel = c.drive;
        C().SetMotorTorque(7);
        W().SetMotorTorque(250, c.force);
        EXPECT_EQ(C().MotorTorque(), c.expected) << c.drive << c.force;
    }
}

struct SteerCase {
    float percent;
    float expected;  // after SetSteerAngle(20) on a collider at 7 degrees
    bool steering;
};

TEST_F(WheelTest, SteerAngleIsTheWheelsShare) {
    for (const SteerCase& c : {SteerCase{-0.5f, -10, true}, SteerCase{1, 20, true}, SteerCase{0.25f, 5, true},
                               SteerCase{0, 7, false}}) {
        W().SteerPercent = c.percent;
        C().SetSteerAngle(7);
        W().SetSteerAngle(20);
        EXPECT_FLOAT_EQ(C().SteerAngle(), c.expected) << c.percent;
        EXPECT_EQ(W().IsSteeringWheel(), c.steering) << c.percent;
    }
}

struct BrakeCase {
    bool handBrakeWheel;
    float pedal;
    bool handBrake;
    float expected;
};

// The last command wins: a handbrake command releases a wheel the handbrake does not act on.
TEST_F(WheelTest, BrakeAndHandBrakeCommands) {
    for (const BrakeCase& c : {BrakeCase{false, 0.5f, true, 0}, BrakeCase{true, 0.5f, true, 1000},
                               BrakeCase{true, 0.5f, false, 0}, BrakeCase{false, 0.5f, false, 0}}) {
        W().HandBrakeWheel = c.handBrakeWheel;
        W().SetBrakeTorque(c.pedal);
        EXPECT_EQ(W().CurrentBrakeTorque(), 500);
        W().SetHandBrake(c.handBrake);
        EXPECT_EQ(W().CurrentBrakeTorque(), c.expected) << c.handBrakeWheel << c.handBrake;
    }
}

TEST_F(WheelTest, SlipsHalveTheDistanceToEachReading) {
    C().Touch(3, -0.3f);
    const float forward[] = {1.5f, 2.25f, 2.625f, 2.8125f};
    const float sideways[] = {0.15f, 0.225f, 0.2625f, 0.28125f};
    for (int i = 0; i < 4; ++i) {
        s.Steps(1);
        EXPECT_FLOAT_EQ(W().CurrentForwardSlip(), forward[i]) << i;
        EXPECT_FLOAT_EQ(W().CurrentSidewaysSlip(), sideways[i]) << i;
        // Default curves: forward extremum 0.4, sideways 0.2.
        EXPECT_FLOAT_EQ(W().ForwardSlipNormalized(), forward[i] / 0.4f);
        EXPECT_FLOAT_EQ(W().SidewaysSlipNormalized(), sideways[i] / 0.2f);
        EXPECT_FLOAT_EQ(W().SlipNormalized(), forward[i] / 0.4f);
        EXPECT_FLOAT_EQ(W().CurrentMaxSlip(), forward[i]);
    }
    EXPECT_TRUE(W().HasForwardSlip());
    EXPECT_FALSE(W().HasSideSlip()) << "0.28 is below the sideways asymptote 0.5";
}

TEST_F(WheelTest, LeavingTheGroundClearsSlipsAtOnceAndTheTyreCools) {
    C().Touch(2, 1, grassCollider, {1, 0, 2});
    C().SetCompression(0.12f);  // of 0.3 m
    s.Steps(50);
    EXPECT_NEAR(W().SuspensionPos(), 0.4f, 1e-5f);
    C().SetCompression(0.15f);
    s.Steps(1);
    EXPECT_NEAR(W().SuspensionPos(), 0.5f, 1e-5f);
    EXPECT_NEAR(W().PrevSuspensionPos(), 0.4f, 1e-5f);
    EXPECT_NEAR(W().SuspensionPosDiff(), 0.1f, 1e-5f);
    const float warm = W().WheelTemperature();
    EXPECT_NEAR(warm, 51 * 0.1f * s.Dt(), 1e-4f);
    EXPECT_TRUE(host::Approximately(W().HitPoint(), Vector3{1, 0, 2}));
    EXPECT_EQ(W().CurrentGroundConfig(), &grassEntity->GroundConfig);

    C().Lift();
    s.Steps(1);
    for (float v : {W().CurrentForwardSlip(), W().CurrentSidewaysSlip(), W().ForwardSlipNormalized(),
                    W().SidewaysSlipNormalized(), W().SlipNormalized(), W().SuspensionPos(),
                    W().PrevSuspensionPos(), W().SuspensionPosDiff()})
        EXPECT_EQ(v, 0);
    EXPECT_NEAR(W().WheelTemperature(), warm - 0.1f * s.Dt(), 1e-5f);
    EXPECT_EQ(W().CurrentGroundConfig(), s.DefaultConfig());
    EXPECT_EQ(C().ForwardFriction.Stiffness, 1);
    EXPECT_TRUE(host::Approximately(W().HitPoint(), Vector3{1, 0, 2})) << "the last contact is kept";
}

// A tyre heats while it slips past either curve's asymptote: sliding sideways as much as spinning.
TEST_F(WheelTest, EitherSlipHeatsTheTyre) {
    struct Case {
        float forward, sideways;
        bool heats;
    };
    for (const Case& c : {Case{2, 0, true}, Case{0, 2, true}, Case{0.2f, 0.2f, false}}) {
        CarFixture fresh(false);
        Vehicle other = fresh.BuildVehicle({.scripted = true});
        other.Scripted(0).Touch(c.forward, c.sideways);  // read as half of it after one step
        fresh.Steps(1);
        EXPECT_NEAR(other.wheels[0]->WheelTemperature(), c.heats ? 0.1f * fresh.Dt() : 0, 1e-6f)
            << c.forward << " " << c.sideways;
    }
}

// The bar pushes each side up by mass x bar x 3 x its travel over the partner's; a partner in
// the air counts with no travel, also in the step it leaves the ground (its own step comes later).
TEST(WheelAntiRollTest, PushesTheMoreCompressedSideUpAgainstItsPartner) {
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.mass = 1000, .antiRollBar = 2, .scripted = true});
    ScriptedWheelCollider& left = car.Scripted(0);
    ScriptedWheelCollider& right = car.Scripted(1);
    left.Touch(0, 0);
    right.Touch(0, 0);
    left.SetCompression(0.15f);   // travel 0.5 of 0.3 m
    right.SetCompression(0.06f);  // 0.2
    s.Steps(2);
    const float k = 1000 * 2 * 3;
    EXPECT_NEAR(car.wheels[0]->AntiRollForce().y, k * 0.3f, 1e-2f);
    EXPECT_NEAR(car.wheels[1]->AntiRollForce().y, -k * 0.3f, 1e-2f);

    right.Lift();
    s.Steps(1);
    EXPECT_NEAR(car.wheels[0]->AntiRollForce().y, k * 0.5f, 1e-2f) << "the lifted partner counts as 0";
    EXPECT_EQ(car.wheels[1]->AntiRollForce().y, 0) << "a wheel in the air pushes nothing";
}

// Every wheel of the body runs 13 sub-steps a physics step below 40 m/s and 8 above.
TEST(WheelSubstepScene, FinerBelowFortyMetresASecond) {
    CarFixture s(true);
    Vehicle car = s.BuildVehicle({});
    s.Steps(20);
    EXPECT_EQ(car.colliders[0]->SubstepCount(), 13);
    car.root->GetComponent<host::RigidBody>()->SetVelocity({0, 0, 45});
    s.Steps(1);
    EXPECT_EQ(car.colliders[3]->SubstepCount(), 8);
}

struct StiffnessCase {
    float forwardNormalized;
    float lateralShare;
};

// Lateral grip is full up to the peak forward slip and falls linearly to 30 % at twice the peak.
TEST_F(WheelTest, ForwardSlipTakesLateralGrip) {
    for (const StiffnessCase& c : {StiffnessCase{0.5f, 1}, StiffnessCase{1, 1}, StiffnessCase{1.5f, 0.65f},
                                   StiffnessCase{2, 0.3f}, StiffnessCase{3, 0.3f}}) {
        CarFixture fresh(false);
        Vehicle other = fresh.BuildVehicle({.scripted = true});
        host::Node& grass = fresh.t.host.CreateNode("Grass");
        auto* entity = grass.AddComponent<Zorvan::ObjectGroundEntity>();
        entity->GroundConfig.WheelStiffness = 0.8f;
        // A fresh wheel reads half the contact's slip; the forward extremum is 0.4.
        other.Scripted(0).Touch(c.forwardNormalized * 0.4f * 2, 0, grass.AddComponent<host::BoxCollider>());
        fresh.Steps(1);
        EXPECT_NEAR(other.wheels[0]->ForwardSlipNormalized(), c.forwardNormalized, 1e-5f);
        EXPECT_FLOAT_EQ(other.colliders[0]->ForwardFriction.Stiffness, 0.8f);
        EXPECT_NEAR(other.colliders[0]->SidewaysFriction.Stiffness, 0.8f * c.lateralShare, 1e-5f)
            << c.forwardNormalized;
        // Only the stiffness changes.
        EXPECT_EQ(other.colliders[0]->SidewaysFriction.ExtremumSlip, 0.2f);
    }
}

TEST_F(WheelTest, BrakeEasesInAndReleasesAtOnce) {
    W().SetBrakeTorque(1);
    s.Steps(1);
    EXPECT_NEAR(C().BrakeTorque(), 40, 1e-3f);
    s.Steps(1);
    EXPECT_NEAR(C().BrakeTorque(), 78.4f, 1e-3f);
    W().SetBrakeTorque(0);
    s.Steps(1);
    EXPECT_EQ(C().BrakeTorque(), 0);
    W().SetBrakeTorque(0.5f);
    C().SetBrakeTorque(800);
    s.Steps(1);
    EXPECT_EQ(C().BrakeTorque(), 500) << "a lighter brake is applied at once";
}

// The anti-lock brake: released at once, then picked up just under the torque that locked the
// wheel, easing back towards that torque while it creeps up.
TEST_F(WheelTest, AntiLockReleaseRemembersTheLockingTorque) {
    enum class Do { Release, Reapply, Pedal };
    struct Row {
        Do what;
        float pedal;
        float applied;  // N·m at the collider after the step
        float lock;     // N·m remembered
    };
    C().SetBrakeTorque(600);  // the torque that is locking the wheel
    const Row rows[] = {
        {Do::Release, 0, 0, 600},
        {Do::Release, 0, 0, 600},       // still locked: the first release's torque is kept
        {Do::Reapply, 1, 484.8f, 606},  // from 80 % towards the lock torque; it grows 1 % a step
        {Do::Reapply, 1, 489.648f, 612.06f},
        {Do::Reapply, 0.3f, 300, 618.18f},  // a lighter pedal at once
        {Do::Pedal, 1, 328, 0},             // plain braking forgets
        {Do::Reapply, 1, 354.88f, 0},       // nothing released since: the full pedal, eased
    };
    for (const Row& r : rows) {
        if (r.what == Do::Release)
            W().ReleaseBrake();
        else if (r.what == Do::Reapply)
            W().ReapplyBrake(r.pedal);
        else
            W().SetBrakeTorque(r.pedal);
        s.Steps(1);
        EXPECT_NEAR(C().BrakeTorque(), r.applied, 1e-2f) << &r - rows;
        EXPECT_NEAR(W().AbsLockTorque(), r.lock, 1e-2f) << &r - rows;
    }

    // Probing past what the brake can give ends the limit; so does a reset.
    C().SetBrakeTorque(995);
    W().ReleaseBrake();
    s.Steps(1);
    W().ReapplyBrake(1);
    EXPECT_EQ(W().AbsLockTorque(), 0);
    s.Steps(1);
    EXPECT_NEAR(C().BrakeTorque(), 796 + 0.04f * (995 - 796), 1e-2f);
    W().ReapplyBrake(1);
    s.Steps(1);
    EXPECT_NEAR(C().BrakeTorque(), 803.96f + 0.04f * (1000 - 803.96f), 1e-2f) << "the full pedal again";
    W().ReleaseBrake();
    ASSERT_GT(W().AbsLockTorque(), 0);
    car.vehicle->ResetVehicle();
    EXPECT_EQ(W().AbsLockTorque(), 0);
}

TEST_F(WheelTest, SurfaceChangesAndUnsetConfigsKeepTheGrip) {
    host::Node& ice = s.t.host.CreateNode("Ice");
    auto* iceCollider = ice.AddComponent<host::BoxCollider>();
    ice.AddComponent<Zorvan::ObjectGroundEntity>();  // config left unset: answers none
    host::Node& bare = s.t.host.CreateNode("Bare");
    auto* bareCollider = bare.AddComponent<host::BoxCollider>();

    struct Step {
        host::Collider* ground;  // nullptr: airborne
        const Zorvan::GroundConfig* config;
        float stiffness;
    };
    const Step steps[] = {
        {grassCollider, &grassEntity->GroundConfig, 0.8f},
        {iceCollider, nullptr, 0.8f},
        {bareCollider, s.DefaultConfig(), 1},
        {grassCollider, &grassEntity->GroundConfig, 0.8f},
        {nullptr, s.DefaultConfig(), 1},
    };
    for (const Step& step : steps) {
        if (step.ground)
            C().Touch(0.1f, 0.1f, step.ground);
        else
            C().Lift();
        s.Steps(1);
        EXPECT_EQ(W().CurrentGroundConfig(), step.config) << step.ground;
        EXPECT_EQ(W().GroundStiffness(), step.stiffness);
        EXPECT_EQ(C().ForwardFriction.Stiffness, step.stiffness);
    }
    EXPECT_TRUE(s.t.Errors().empty()) << ::testing::PrintToString(s.t.Errors());

    // A surface destroyed under the wheel is not read once it has gone.
    C().Touch(0.1f, 0.1f, grassCollider);
    s.Steps(1);
    ASSERT_EQ(W().CurrentGroundConfig(), &grassEntity->GroundConfig);
    s.t.host.Destroy(grassCollider->GetNode());
    s.Steps(1);  // freed at the end of this frame
    EXPECT_EQ(W().CurrentGroundConfig(), nullptr);
    s.Steps(1);
    EXPECT_EQ(W().CurrentGroundConfig(), s.DefaultConfig()) << "its contact lost the collider";
    EXPECT_EQ(W().GroundStiffness(), 1);
}

TEST_F(WheelTest, DamageBendsTheViewOnEveryHitAlsoWhenDead) {
    W().MaxDamage = 40;
    host::Node& rim = *W().ViewChilds()[0];
    W().SetDamage(20);  // 5 deg at 100 % damage: 1 deg
    EXPECT_LT(host::Angle(rim.LocalRotation(), Quaternion::AngleAxis(1, Vector3::Up())), 1e-3f);
    W().SetDamage(100);  // clamped to 40: 2 deg
    W().SetDamage(100);  // 2 deg, and dead after 20 + 40 + 40
    EXPECT_TRUE(W().IsDead());
    W().SetDamage(100);  // still 2 deg, and 0.5 more below
    W().SetDamage(10);
    EXPECT_LT(host::Angle(rim.LocalRotation(), Quaternion::AngleAxis(7.5f, Vector3::Up())), 1e-3f);
}

TEST_F(WheelTest, DeadWheelDropsItsViewAndStops) {
    host::Node& view = *W().WheelView;
    C().Touch(0.5f, 0.5f);
    s.Steps(1);
    const Vector3 viewPosition = view.Position();
    const Quaternion viewRotation = view.Rotation();

    int deaths = 0;
    host::Subscription sub = W().OnDeathAction.Subscribe([&] { ++deaths; });
    W().Kill();
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(W().IsGrounded());
    EXPECT_FALSE(W().Enabled());
    EXPECT_FALSE(C().Enabled());
    EXPECT_EQ(W().CurrentForwardSlip(), 0);
    EXPECT_EQ(W().CurrentSidewaysSlip(), 0);
    EXPECT_EQ(W().SlipNormalized(), 0);
    EXPECT_FALSE(W().GetHit().collider);

    EXPECT_EQ(view.Parent(), nullptr);
    EXPECT_TRUE(host::Approximately(view.Position(), viewPosition));
    EXPECT_LT(host::Angle(view.Rotation(), viewRotation), 1e-3f);
    EXPECT_TRUE(view.GetComponent<host::MeshCollider>()->Enabled());
    auto* body = view.GetComponent<host::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Mass, 25);

    s.Steps(3);
    EXPECT_EQ(W().CurrentForwardSlip(), 0) << "no physics step once dead";
    EXPECT_FALSE(car.vehicle->VehicleIsGrounded || W().IsGrounded());
}

struct PoseCase {
    const char* name;
    bool dependent;
    float leftCamber, rightCamber;  // deg, for travel 0.8 on the left and 0.5 on the right
};

class WheelPoseTest : public ::testing::TestWithParam<PoseCase> {};

// Travel towards the collider pose, steering, camber and spin, only while the vehicle is seen.
TEST_P(WheelPoseTest, ViewFollowsTheColliderWhileTheVehicleIsVisible) {
    const PoseCase& c = GetParam();
    CarFixture s(false);
    Vehicle car = s.BuildVehicle({.scripted = true});
    Wheel& left = *car.wheels[0];
    Wheel& right = *car.wheels[1];
    host::Node& hub = s.t.host.CreateNode("Hub", &left.GetNode());
    for (Wheel* w : {&left, &right}) {
        w->MaxSuspensionWheelAngle = 8;
        w->DependentSuspension = c.dependent;
    }
    car.Scripted(0).SetCompression(0.24f);
    car.Scripted(1).SetCompression(0.15f);
    for (int i : {0, 1}) {
        car.Scripted(i).Touch(0, 0);
        car.Scripted(i).SetRpm(100);
    }
    left.WheelHub = &hub;
    left.SetSteerAngle(15);
    host::Node& view = *left.WheelView;
    view.SetLocalPosition({0, 0.2f, 0});

    while (s.t.host.GetTime().Now() < 0.5f) {
        s.Steps(1);
        EXPECT_EQ(view.LocalPosition(), (Vector3{0, 0.2f, 0})) << "not posed while unseen";
    }
    car.body->MarkVisibility(true);
    while (!car.vehicle->VehicleIsVisible())
        s.Steps(1);
    ASSERT_NEAR(left.SuspensionPos(), 0.8f, 1e-5f);
    ASSERT_NEAR(right.SuspensionPos(), 0.5f, 1e-5f);

    const Vector3 before = view.LocalPosition();
    const float angles[] = {left.CurrentRotateAngle(), right.CurrentRotateAngle()};
    s.Steps(1);
    // The collider's wheel centre hangs 0.3 - 0.24 m below the wheel node.
    EXPECT_TRUE(host::Approximately(left.LocalPosition(), Vector3{0, -0.06f, 0}, 1e-5f));
    EXPECT_TRUE(host::Approximately(view.LocalPosition(), before + (left.LocalPosition() - before) * 0.3f));
    const float cambers[] = {c.leftCamber, c.rightCamber};
    const float steers[] = {15, 0};
    for (int i : {0, 1}) {
        const Wheel& w = *car.wheels[i];
        EXPECT_NEAR(w.CurrentRotateAngle() - angles[i], 100 * s.Dt() * 6.28f, 1e-3f);
        const Quaternion q = Quaternion::AngleAxis(cambers[i], Vector3::Forward()) *
                             Quaternion::AngleAxis(steers[i], Vector3::Up());
        EXPECT_LT(host::Angle(w.WheelView->LocalRotation(),
                              q * Quaternion::AngleAxis(w.CurrentRotateAngle(), Vector3::Right())),
                  1e-2f)
            << w.GetNode().Name();
        if (i == 0) {
            EXPECT_TRUE(host::Approximately(hub.LocalPosition(), view.LocalPosition()));
            EXPECT_LT(host::Angle(hub.LocalRotation(), q), 1e-2f);
        }
    }
}

// Independent wheels tilt with their own travel, mirrored on the left; a rigid axle tilts as one.
INSTANTIATE_TEST_SUITE_P(Cases, WheelPoseTest,
                         ::testing::Values(PoseCase{"Independent", false, -2.4f, 0},
                                           PoseCase{"RigidAxle", true, -1.2f, -1.2f}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vehicle_test
