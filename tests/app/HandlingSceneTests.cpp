// How the shipped cars drive on the shipped proving ground with the real physics: tyres at speed,
// launches, brakes, impacts and the cars' equipment, each case a table over both cars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ShippedCar.h"
#include "host/BoxCollider.h"
#include "host/WheelCollider.h"
#include "vehicle/Wheel.h"

namespace {

using app_test::kG;
using app_test::kKmh;
using app_test::Straight;

constexpr float kDeg = 180 / 3.14159265f;

// The car's own figures: peak forward grip, and what an ideal launch would do with its torque
// curve, gearing, mass, driven-axle load and drag.
struct Figures {
    float mu = 0;  // peak forward friction of the tyres on asphalt
    float ideal0To100 = 0;
};

Figures FiguresOf(Zorvan::CarController& car) {
    Figures f;
    const host::WheelCollider* front = car.Wheels.front()->WheelCollider();
    f.mu = front->ForwardFriction.ExtremumValue;
    const float mass = car.RB->Mass;
    float drivenShare = 0, radius = front->Radius;
    for (const host::Ref<Zorvan::Wheel>& w : car.Wheels)
        if (w->DriveWheel) drivenShare += w->WheelCollider()->SprungMass() / mass;
    // Point mass on the best gear at every speed, the engine held at its best speed by the clutch
    // until the wheels catch up, grip-limited on the driven axle's static load, no time lost to
    // anything but the shifts.
    // Load moves off the front axle under acceleration: by a·h/L of the weight.
    float ahead = 0, behind = 0, ground = 0, wheels = 0;
    for (const host::Ref<Zorvan::Wheel>& w : car.Wheels) {
        const float z = w->GetNode().LocalPosition().z;
        ahead = std::max(ahead, z);
        behind = std::min(behind, z);
        ground += w->GetHit().point.y;
        wheels += 1;
    }
    const float height = car.RB->WorldCenterOfMass().y - ground / wheels;
    const bool frontDriven = car.Wheels.front()->DriveWheel;
    const float transfer = (frontDriven ? -1 : 1) * height / (ahead - behind);
    const Zorvan::EngineConfig& e = car.Engine;
    const float perWheel = e.MaxMotorTorque;  // shared out again below: the axle's total
    // The wheels spin up with the car: their inertia counts as mass.
    float spinning = 0;
    for (const host::Ref<Zorvan::Wheel>& w : car.Wheels) {
        const host::WheelCollider* c = w->WheelCollider();
        spinning += 0.5f * c->Mass * c->Radius * c->Radius / (c->Radius * c->Radius);
    }
    float v = 0, t = 0, shifting = 0;
    int gear = 1;
    const float dt = 0.001f;
    const int top = static_cast<int>(car.AllGearsRatio.size()) - 2;
    while (v < 100 * kKmh && t < 60) {
        const float ratio = car.AllGearsRatio[gear + 1];
        float rpm = v / radius * ratio * 60 / (2 * 3.14159265f);
        if (rpm > e.RPMToNextGear && gear < top) {
            ++gear;
            shifting = car.Gearbox.ChangeUpGearTime;
            continue;
        }
        rpm = std::max(rpm, e.MinRPM);
        float best = e.MotorTorqueFromRpmCurve.Evaluate(rpm * 0.001f);
        for (float r = rpm; gear == 1 && r <= e.MaxRPM; r += 50)  // the clutch slips in first
            best = std::max(best, e.MotorTorqueFromRpmCurve.Evaluate(r * 0.001f));
        const float turbo =
            e.EnableTurbo ? 1 + e.TurboAdditionalTorque * std::min(1.0f, rpm / e.CutOffRPM) : 1;
        float force = shifting > 0 ? 0 : best * turbo * perWheel * ratio / radius;
        force = std::min(force, f.mu * drivenShare * mass * kG / (1 - f.mu * transfer));
        v += (force / (mass + spinning) - car.RB->Drag * v) * dt;
        shifting -= dt;
        t += dt;
    }
    f.ideal0To100 = t;
    return f;
}

using Fixture = app_test::ShippedCarFixture<const char*>;

class Handling : public Fixture {
protected:
    bool Start(std::optional<app::CarSession::Pose> pose = Straight()) {
        return Fixture::Start(pose, GetParam());
    }
};

// ---- Tyres at speed ----

TEST_P(Handling, FullThrottleToTopSpeedStaysOnItsLine) {
    ASSERT_TRUE(Start());
    const float x0 = Position().x;
    Inputs().acceleration = 1;
    float drift = 0, top = 0;
    While(70, [&] {
        drift = std::max(drift, std::abs(Position().x - x0));
        top = std::max(top, Speed());
        return true;
    });
    std::printf("[%s] straight_line_drift %.3f m, top %.1f km/h\n", GetParam(), drift, top * 3.6f);
    EXPECT_GT(top, 160 * kKmh);
    EXPECT_LT(drift, 1) << "metres off the line";
}

struct Corner {
    float steer = 0;    // deg at the front wheels
    float lateral = 0;  // g
    bool held = false;
};

TEST_P(Handling, UndersteerGradientOnAFiftyMetreCircleIsARoadCars) {
    ASSERT_TRUE(Start());
    const float radius = 50;
    const host::Vector3 centre = Position() + host::Vector3{radius, 0, 0};
    std::vector<Corner> corners;
    for (float g : {0.2f, 0.35f, 0.5f}) {
        const float target = std::sqrt(g * kG * radius);
        Corner c;
        float n = 0, trim = 0;
        for (float t = 0; t < 10; t += Dt()) {
            host::Vector3 toCar = Position() - centre;
            toCar.y = 0;
            const float r = toCar.Magnitude();
            const host::Vector3 radial = toCar * (1 / r);
            const host::Vector3 tangent{radial.z, 0, -radial.x};
            host::Vector3 forward = Car().GetNode().Forward();
            forward.y = 0;
            const float headingError = std::atan2(
                host::Dot(host::Cross(tangent, forward), host::Vector3::Up()), host::Dot(tangent, forward));
            // Wheel angle for the circle's curvature, over what the steering gives at this speed.
            const float limit = Car().Steer.SteerLimitCurve.Evaluate(Speed()) * Car().Steer.MaxSteerAngle;
            trim += Dt() * 0.1f * (r - radius);
            const float wanted =
                std::atan(2.75f / radius) * kDeg + trim + 1.5f * (r - radius) - 20 * headingError;
            Inputs().horizontal = std::clamp(wanted / limit, -1.0f, 1.0f);
            Inputs().acceleration = std::clamp(0.8f * (target - Speed()) + 0.25f, 0.0f, 1.0f);
            Step();
            if (t > 8) {
                const float v = Speed();
                c.steer += Car().Wheels[0]->WheelCollider()->SteerAngle();
                c.lateral += v * v / r / kG;
                n += 1;
                c.held = std::abs(r - radius) < 2;
            }
        }
        c.steer /= n;
        c.lateral /= n;
        std::printf("[%s] circle %.2f g: steer %.2f deg\n", GetParam(), c.lateral, c.steer);
        corners.push_back(c);
    }
    for (const Corner& c : corners)
        EXPECT_TRUE(c.held);
    const float gradient =
        (corners.back().steer - corners.front().steer) / (corners.back().lateral - corners.front().lateral);
    std::printf("[%s] understeer_gradient %.2f deg/g\n", GetParam(), gradient);
    EXPECT_GE(gradient, 1.5f);
    EXPECT_LE(gradient, 4);
}

TEST_P(Handling, YawRateHasNoStepAtConstantInputs) {
    ASSERT_TRUE(Start());
    Inputs().acceleration = 1;
    While(30, [&] { return Speed() < 70 * kKmh; });
    Inputs().acceleration = 0.3f;
    Inputs().horizontal = 0.3f;
    Seconds(2);
    float last = YawRate(), worst = 0;
    While(6, [&] {
        worst = std::max(worst, std::abs(YawRate() - last));
        last = YawRate();
        return true;
    });
    std::printf("[%s] yaw step %.2f deg/s, yaw %.1f deg/s at %.1f km/h\n", GetParam(), worst, last,
                Speed() * 3.6f);
    EXPECT_LT(worst, 1) << "deg/s from one step to the next";
}

// ---- Launch and traction control ----

TEST_P(Handling, TractionControlLaunchesNoSlowerOnAsphaltAndFasterOnGrass) {
    struct Surface {
        const char* name;
        app::CarSession::Pose pose;
        float kmh;
    };
    for (const Surface& s : {Surface{"asphalt", Straight(), 100},
                             Surface{"grass", {{-70, 0.3f, -28}, host::Quaternion::Identity()}, 50}}) {
        float times[2] = {};
        for (int tcs = 0; tcs < 2; ++tcs) {
            ASSERT_TRUE(Start(s.pose));
            const float strength = Car().Steer.TCS;
            ASSERT_GT(strength, 0);
            if (!tcs) Car().Steer.TCS = 0;
            Inputs().acceleration = 1;
            float last = Car().TCSMultiplayer, travel = 0, rpm = 0, t = 0;
            t = While(30, [&] {
                travel += std::abs(Car().TCSMultiplayer - last);
                last = Car().TCSMultiplayer;
                if (std::abs(t - 1) < Dt() / 2) rpm = Car().EngineRPM;
                t += Dt();
                return Speed() < s.kmh * kKmh;
            });
            times[tcs] = t;
            std::printf("[%s] %s tcs %d: 0-%.0f %.2f s, factor travel %.2f, rpm at 1 s %.0f\n", GetParam(),
                        s.name, tcs, s.kmh, t, travel, rpm);
            if (tcs) {
                EXPECT_LT(travel / t, 1.5f) << s.name << ": the torque factor chatters";
            }
            if (tcs && s.kmh == 100) {
                const Figures fig = FiguresOf(Car());
                std::printf("[%s] ideal 0-100 %.2f s\n", GetParam(), fig.ideal0To100);
                EXPECT_LT(t, fig.ideal0To100 * 1.16f);
            }
        }
        if (s.kmh == 100) {
            EXPECT_LE(times[1], times[0] * 1.02f) << s.name;
        } else {
            EXPECT_LT(times[1], times[0]) << s.name;
        }
    }
}

// ---- Braking ----

TEST_P(Handling, AbsStopsCloseToTheTyresLimitAndSmoothly) {
    ASSERT_TRUE(Start());
    Inputs().acceleration = 1;
    While(30, [&] { return Speed() < 100 * kKmh; });
    const float v0 = Speed();
    Inputs() = {};
    Inputs().brakeReverse = 1;
    const host::Vector3 from = Position();
    // The deceleration over every tenth of a second once the brake is on, down to walking pace.
    float last = Speed(), worst = 1e9f, best = 0;
    int n = 0;
    While(20, [&] {
        if (++n % 5 == 0) {
            const float decel = (last - Speed()) / (5 * Dt()) / kG;
            if (n > 10 && Speed() > 1) {
                worst = std::min(worst, decel);
                best = std::max(best, decel);
            }
            last = Speed();
        }
        return Speed() > 0.05f;
    });
    const float metres = host::Distance(from, Position());
    const float ideal = v0 * v0 / (2 * FiguresOf(Car()).mu * kG);
    std::printf("[%s] abs %.1f m against %.1f m ideal, decel %.2f..%.2f g\n", GetParam(), metres, ideal,
                worst, best);
    EXPECT_LT(metres, ideal * 1.08f);
    EXPECT_GT(worst, 0.6f * best) << "the deceleration holds to rest";
}

TEST_P(Handling, FullBrakeAndHalfSteerAt80TurnsWithoutASpin) {
    ASSERT_TRUE(Start());
    Inputs().acceleration = 1;
    While(30, [&] { return Speed() < 80 * kKmh; });
    Inputs() = {};
    Inputs().brakeReverse = 1;
    Inputs().horizontal = 0.5f;
    const float heading = Car().GetNode().EulerAngles().y;
    float slip = 0;
    While(10, [&] {
        slip = std::max(slip, std::abs(Car().VelocityAngle));
        return Speed() > 0.5f;
    });
    const float turned = std::fmod(Car().GetNode().EulerAngles().y - heading + 540, 360.0f) - 180;
    std::printf("[%s] brake turn %.1f deg, slip %.1f deg\n", GetParam(), turned, slip);
    EXPECT_GT(turned, 10);
    EXPECT_LT(slip, 60) << "spun";
}

// ---- After a spin ----

// Rolling backwards in first gear, as after a spin: full throttle drives the car forwards at once,
// without the box climbing the gears on an engine that the wheels do not hold.
TEST_P(Handling, AfterASpinFullThrottleDrivesOffForwards) {
    ASSERT_TRUE(Start());
    Car().SetCurrentGear(1);
    Car().RB->SetVelocity(Car().GetNode().Forward() * -3);
    Seconds(0.3f);  // the wheels roll backwards with the car
    ASSERT_LT(host::Dot(Car().RB->Velocity(), Car().GetNode().Forward()), -2);
    Inputs().acceleration = 1;
    int highest = Car().CurrentGear();
    const float t = While(3, [&] {
        highest = std::max(highest, Car().CurrentGear());
        return host::Dot(Car().RB->Velocity(), Car().GetNode().Forward()) < 0.1f;
    });
    std::printf("[%s] after a spin: forwards after %.2f s, highest gear %d\n", GetParam(), t, highest);
    EXPECT_LT(t, 1) << "s to drive forwards";
    EXPECT_EQ(highest, 1);
}

// ---- Impacts ----

// Into the proving ground's 1 m wall at speeds up to the top speed: the car stops or bounces, it
// neither passes through, nor climbs the wall, nor sinks far into it.
TEST_P(Handling, BarrierImpactNeitherPassesNorLaunchesNorSinksIn) {
    for (float kmh : {60.0f, 120.0f, 200.0f, 250.0f}) {
        ASSERT_TRUE(Start(app::CarSession::Pose{{0, 0.3f, 215}, host::Quaternion::Identity()}));
        const host::BoxCollider* box = Car().GetNode().GetComponent<host::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const float nose = box->Center.z + box->Size.z / 2;
        const float y0 = Position().y;
        Car().RB->SetVelocity({0, 0, kmh * kKmh});
        float deepest = -1e9f, highest = 0, impact = 0;
        While(4, [&] {
            if (deepest < 249) impact = Speed();
            deepest = std::max(deepest, Car().GetNode().TransformPoint({0, box->Center.y, nose}).z);
            highest = std::max(highest, Position().y - y0);
            return true;
        });
        const float face = 249.5f;
        std::printf("[%s] wall at %.0f km/h: penetration %.2f m, rise %.2f m, ends at z %.1f\n", GetParam(),
                    impact * 3.6f, deepest - face, highest, Position().z + nose);
        EXPECT_GT(impact, (kmh - 15) * kKmh);
        EXPECT_LT(Position().z + nose, face + 0.15f) << kmh << " km/h: passed through";
        EXPECT_LT(deepest - face, 0.15f) << kmh << " km/h";
        EXPECT_LT(highest, 0.5f) << kmh << " km/h";
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, Handling, ::testing::Values("sedan", "hatch"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
