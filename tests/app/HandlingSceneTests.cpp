// How the shipped cars drive on the shipped proving ground with the real physics: tyres at speed,
// launches, brakes, impacts and the cars' equipment, each case a table over both cars.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ShippedCar.h"
#include "host/physics/MeshCollider.h"
#include "host/wheels/WheelCollider.h"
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
    // Point mass through the gears at the box's shift speed, the engine held at its best torque by
    // the clutch in first until the wheels catch up, grip-limited on the driven axle's load, no
    // time lost to anything but the shifts. A turbo's share is left out: it spools up anew after
    // every shift.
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
        float force = shifting > 0 ? 0 : best * perWheel * ratio / radius;
        force = std::min(force, f.mu * drivenShare * mass * kG / (1 - f.mu * transfer));
        v += (force / (mass + spinning) - car.RB->Drag * v) * dt;
        shifting -= dt;
        t += dt;
    }
    f.ideal0To100 = t;
    return f;
}

using Fixture = app_test::ShippedCarFixture<const char*>;

struct Corner {
    float steer = 0;    // deg at the front wheels
    float lateral = 0;  // g
    bool held = false;  // on the line throughout
};

class Handling : public Fixture {
protected:
    bool Start(std::optional<app::CarSession::Pose> pose = Straight()) {
        return Fixture::Start(pose, GetParam());
    }
    Corner HoldCircle(const host::Vector3& centre, float radius, float g, float seconds);
    float Skidpad();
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

// Follows a right-hand circle about `centre` at the speed for `g` of lateral acceleration for
// `seconds`, steering by radius and heading error; the last two seconds' means.
Corner Handling::HoldCircle(const host::Vector3& centre, float radius, float g, float seconds) {
    const float target = std::sqrt(g * kG * radius);
    Corner c;
    float n = 0, trim = 0;
    c.held = true;
    for (float t = 0; t < seconds; t += Dt()) {
        host::Vector3 toCar = Position() - centre;
        toCar.y = 0;
        const float r = toCar.Magnitude();
        const host::Vector3 radial = toCar * (1 / r);
        const host::Vector3 tangent{radial.z, 0, -radial.x};
        host::Vector3 forward = Car().GetNode().Forward();
        forward.y = 0;
        const float headingError = std::atan2(host::Dot(host::Cross(tangent, forward), host::Vector3::Up()),
                                              host::Dot(tangent, forward));
        // Wheel angle for the circle's curvature, over what the steering gives at this speed.
        const float limit = Car().Steer.SteerLimitCurve.Evaluate(Speed()) * Car().Steer.MaxSteerAngle;
        trim += Dt() * 0.1f * (r - radius);
        const float wanted =
            std::atan(2.75f / radius) * kDeg + trim + 1.5f * (r - radius) - 20 * headingError;
        Inputs().horizontal = std::clamp(wanted / limit, -1.0f, 1.0f);
        Inputs().acceleration = std::clamp(0.8f * (target - Speed()) + 0.25f, 0.0f, 1.0f);
        Step();
        if (t > seconds - 2) {
            const float v = Speed();
            c.steer += Car().Wheels[0]->WheelCollider()->SteerAngle();
            c.lateral += v * v / r / kG;
            n += 1;
            c.held = c.held && std::abs(r - radius) < 2;
        }
    }
    c.steer /= n;
    c.lateral /= n;
    return c;
}

TEST_P(Handling, UndersteerGradientOnAFiftyMetreCircleIsARoadCars) {
    ASSERT_TRUE(Start());
    const float radius = 50;
    const host::Vector3 centre = Position() + host::Vector3{radius, 0, 0};
    std::vector<Corner> corners;
    for (float g : {0.2f, 0.35f, 0.5f}) {
        corners.push_back(HoldCircle(centre, radius, g, 10));
        std::printf("[%s] circle %.2f g: steer %.2f deg\n", GetParam(), corners.back().lateral,
                    corners.back().steer);
        EXPECT_TRUE(corners.back().held) << g << " g";
    }
    const float gradient =
        (corners.back().steer - corners.front().steer) / (corners.back().lateral - corners.front().lateral);
    std::printf("[%s] understeer_gradient %.2f deg/g\n", GetParam(), gradient);
    EXPECT_GE(gradient, 1.5f);
    EXPECT_LE(gradient, 4);
}

// The most lateral acceleration held on a 50 m circle, creeping up in steps of 0.05 g.
float Handling::Skidpad() {
    const float radius = 50;
    const host::Vector3 centre = Position() + host::Vector3{radius, 0, 0};
    float best = 0;
    for (float g = 0.5f; g < 1.3f; g += 0.05f) {
        const Corner c = HoldCircle(centre, radius, g, g == 0.5f ? 10 : 4);
        if (!c.held) break;
        best = std::max(best, c.lateral);
    }
    return best;
}

// The counter-steer assist helps a drift; in a steady corner at the limit it costs no grip.
TEST_P(Handling, CounterSteerAssistCostsNoGripInASteadyCorner) {
    float g[2] = {};
    for (int assist = 0; assist < 2; ++assist) {
        ASSERT_TRUE(Start());
        ASSERT_GT(Car().Steer.HelpDriftIntensity, 0);
        if (!assist) Car().Steer.HelpDriftIntensity = 0;
        g[assist] = Skidpad();
    }
    std::printf("[%s] skidpad %.2f g with the assist, %.2f g without\n", GetParam(), g[1], g[0]);
    EXPECT_GT(g[0], 0.75f);
    EXPECT_GE(g[1], g[0] - 0.03f);
}

TEST_P(Handling, YawRateHasNoStepAtConstantInputs) {
    ASSERT_TRUE(Start());
    Inputs().acceleration = 1;
    While(30, [&] { return Speed() < 50 * kKmh; });
    Inputs().acceleration = 0.3f;
    Inputs().horizontal = 0.6f;
    Seconds(1);
    float last = YawRate(), worst = 0, lo = 1e9f, hi = -1e9f;
    While(8, [&] {
        worst = std::max(worst, std::abs(YawRate() - last));
        last = YawRate();
        lo = std::min(lo, last);
        hi = std::max(hi, last);
        return true;
    });
    std::printf("[%s] yaw step %.2f deg/s, yaw %.1f..%.1f deg/s, end %.1f km/h\n", GetParam(), worst, lo, hi,
                Speed() * 3.6f);
    EXPECT_LT(worst, 0.6f) << "deg/s from one step to the next";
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
                EXPECT_LT(t, fig.ideal0To100 * 1.15f);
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
        const auto* hull = Car().GetNode().GetComponentInChildren<host::MeshCollider>();
        ASSERT_TRUE(hull && hull->SharedMesh());
        const host::Bounds box = hull->SharedMesh()->bounds;
        const float nose = box.Max().z;
        const float y0 = Position().y;
        Car().RB->SetVelocity({0, 0, kmh * kKmh});
        float deepest = -1e9f, highest = 0, impact = 0;
        While(4, [&] {
            if (deepest < 249) impact = Speed();
            deepest = std::max(deepest, Car().GetNode().TransformPoint({0, box.center.y, nose}).z);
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

// ---- Spawn ----

// Placed at the scene's start, the car rests on its springs from the first step: nothing drops,
// the speedometer reads nothing.
TEST_P(Handling, SpawnsRestingOnItsSuspension) {
    ASSERT_TRUE(Fixture::Start(std::nullopt, GetParam(), 0));
    float fastest = 0;
    While(2, [&] {
        fastest = std::max(fastest, Car().SpeedInHour());
        return true;
    });
    std::printf("[%s] fastest in the first 2 s at rest: %.2f km/h\n", GetParam(), fastest);
    EXPECT_LT(fastest, 0.5f);
    for (const host::Ref<Zorvan::Wheel>& w : Car().Wheels)
        EXPECT_NEAR(w->SuspensionPos(), w->WheelCollider()->SuspensionSpring.TargetPosition, 0.02f);
}

// ---- Equipment ----

// At 100 km/h, two more seconds of full throttle with and without the boost.
TEST_P(Handling, BoostMakesTheCarFasterAtSpeedAndTheTurboSpools) {
    float speed[2] = {};
    float turbo = 0;
    for (int boost = 0; boost < 2; ++boost) {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(Car().Engine.EnableBoost);
        Inputs().acceleration = 1;
        While(30, [&] {
            turbo = std::max(turbo, Car().CurrentTurbo);
            return Speed() < 100 * kKmh;
        });
        Inputs().boost = boost == 1;
        Seconds(2);
        speed[boost] = Speed();
    }
    std::printf("[%s] 2 s from 100 km/h: %.1f km/h, %.1f with boost; turbo up to %.2f\n", GetParam(),
                speed[0] * 3.6f, speed[1] * 3.6f, turbo);
    EXPECT_GT(speed[1], speed[0] + 3 * kKmh);
    if (Car().Engine.EnableTurbo) {
        EXPECT_GT(turbo, 0.5f);
    } else {
        EXPECT_EQ(turbo, 0);
    }
}

// Held with a two-second reserve, the boost fires for exactly 100 steps of 0.02 s.
TEST_P(Handling, BoostReserveLastsExactlyItsTime) {
    ASSERT_TRUE(Start());
    ASSERT_FLOAT_EQ(Car().BoostAmount, Car().Engine.BoostAmount) << "a fresh car has its full reserve";
    Car().BoostAmount = 2;
    Inputs().acceleration = 1;
    Inputs().boost = true;
    int steps = 0;
    While(5, [&] {
        steps += Car().InBoost;
        return true;
    });
    EXPECT_EQ(steps, std::lround(2 / Dt()));
    EXPECT_EQ(Car().BoostAmount, 0);
}

// The steering-wheel model in the cabin turns with the steering.
TEST_P(Handling, SteeringWheelInTheCabinTurnsWithTheSteering) {
    ASSERT_TRUE(Start());
    host::Node* wheel = Car().SteerWheel.Get();
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->IsChildOf(Car().GetNode()));
    const host::Quaternion rest = wheel->LocalRotation();
    Inputs().horizontal = 1;
    Seconds(1);
    const float expected = Car().CurrentSteerAngle / Car().Steer.MaxSteerAngle * Car().SteerWheelMaxAngle;
    EXPECT_GT(std::abs(expected), 90);
    EXPECT_GT(host::Angle(rest, wheel->LocalRotation()), 30);
}

// Both pedals and full lock at rest: the car spins on the spot, fast enough to see.
TEST_P(Handling, StandstillSpinTurnsTheCarRound) {
    ASSERT_TRUE(Start());
    Inputs().acceleration = 1;
    Inputs().brakeReverse = 1;
    Inputs().horizontal = 1;
    float turned = 0, last = Car().GetNode().EulerAngles().y;
    While(6, [&] {
        const float now = Car().GetNode().EulerAngles().y;
        turned += std::fmod(now - last + 540, 360.0f) - 180;
        last = now;
        return true;
    });
    std::printf("[%s] standstill spin: %.0f deg in 6 s\n", GetParam(), turned);
    EXPECT_GT(turned, 180);
}

// The power the template's first line states, against its torque curve (with a full turbo).
TEST_P(Handling, StatedPowerIsTheCurvesPeak) {
    ASSERT_TRUE(Start());
    std::ifstream in(std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets/templates" /
                     (std::string(GetParam()) + ".json"));
    std::string first;
    std::getline(in, first);
    const std::size_t kw = first.find(" kW");
    ASSERT_NE(kw, std::string::npos) << first;
    const float stated = std::stof(first.substr(first.rfind(' ', kw - 1) + 1));
    const Zorvan::EngineConfig& e = Car().Engine;
    float peak = 0;
    for (float rpm = e.MinRPM; rpm <= e.MaxRPM; rpm += 10) {
        const float turbo =
            e.EnableTurbo ? 1 + e.TurboAdditionalTorque * std::min(1.0f, rpm / e.CutOffRPM) : 1;
        peak = std::max(peak, e.MotorTorqueFromRpmCurve.Evaluate(rpm * 0.001f) * turbo * e.MaxMotorTorque *
                                  rpm * 2 * 3.14159265f / 60 / 1000);
    }
    EXPECT_NEAR(peak, stated, stated * 0.03f) << first;
}

INSTANTIATE_TEST_SUITE_P(Cars, Handling, ::testing::Values("sedan", "hatch"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
