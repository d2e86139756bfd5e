#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/CarSession.h"
#include "app/Commands.h"
#include "app/ScriptedDriver.h"
#include "host/physics/RigidBody.h"
#include "vehicle/CarController.h"

namespace app {
namespace {

constexpr const char* kGround = "proving_ground";
constexpr float kKmh = 1 / 3.6f;
constexpr float kG = 9.81f;
constexpr float kQuarterMile = 402.336f;

// Open asphalt past the wall, heading +z: nothing in the way for kilometres.
CarSession::Pose Straight() {
    return {{0, 0.3f, 300}, host::Quaternion::Identity()};
}

float Speed(const CarSession& s) {
    return s.Car().CurrentSpeed;
}

// Full throttle until `until` says stop or `limit` seconds pass; the time taken, or none.
template <class Until>
std::optional<float> Floor(CarSession& s, float limit, Until until) {
    s.Driver().Inputs = {};
    s.Driver().Inputs.acceleration = 1;
    for (float t = 0; t < limit; t += s.StepTime()) {
        s.Step();
        if (until()) return t + s.StepTime();
    }
    return std::nullopt;
}

// Holds the car still for a moment so every run starts settled on its springs.
void Settle(CarSession& s, float seconds = 1) {
    s.Driver().Inputs = {};
    s.Driver().Inputs.brakeReverse = 0;
    for (float t = 0; t < seconds; t += s.StepTime())
        s.Step();
}

struct Measurer {
    const GameOptions& options;
    const std::string& car;
    bool failed = false;

    std::optional<CarSession::Pose> pose = Straight();

    template <class Fn>
    void Measure(const char* name, Fn fn) {
        CarSession s(options, kGround, car, "cartest", pose);
        if (!s.Ok()) {
            failed = true;
            return;
        }
        Settle(s);
        const std::string line = fn(s);
        std::printf("%s: %s\n", name, line.c_str());
        std::fflush(stdout);
    }
};

std::string Seconds(std::optional<float> t) {
    char buf[64];
    if (!t) return "none s";
    std::snprintf(buf, sizeof buf, "%.2f s", *t);
    return buf;
}

std::string Metres(float m, int digits = 1) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f m", digits, m);
    return buf;
}

std::string Braking(CarSession& s, bool abs) {
    if (!abs) s.Car().Steer.ABS = 0;
    if (!Floor(s, 60, [&] { return Speed(s) >= 100 * kKmh; })) return "none m";
    s.Driver().Inputs = {};
    s.Driver().Inputs.brakeReverse = 1;
    const host::Vector3 from = s.Car().GetNode().Position();
    for (float t = 0; t < 30 && Speed(s) > 0.2f; t += s.StepTime())
        s.Step();
    return Metres(host::Distance(from, s.Car().GetNode().Position()));
}

// Drives round a circle of radius R, steering onto it and creeping the speed up until the car
// runs wide; the best lateral acceleration held for a second while on the line.
std::string Skidpad(CarSession& s, float radius) {
    const host::Vector3 start = s.Car().GetNode().Position();
    const host::Vector3 centre = start + host::Vector3{radius, 0, 0};  // a right-hand circle
    ScriptedDriver& d = s.Driver();
    const float dt = s.StepTime();
    float targetSpeed = 6;
    float best = 0;
    float window = 0, windowTime = 0;
    for (float t = 0; t < 120; t += dt) {
        const host::Node& node = s.Car().GetNode();
        host::Vector3 toCar = node.Position() - centre;
        toCar.y = 0;
        const float r = toCar.Magnitude();
        const host::Vector3 radial = toCar * (1 / std::max(r, 0.01f));
        // Clockwise seen from above: the tangent is radial turned a quarter turn.
        const host::Vector3 tangent{radial.z, 0, -radial.x};
        host::Vector3 forward = node.Forward();
        forward.y = 0;
        const float headingError = std::atan2(host::Dot(host::Cross(tangent, forward), host::Vector3::Up()),
                                              host::Dot(tangent, forward));
        const float feed = std::atan(2.7f / radius) * 180 / 3.14159265f / 34;
        d.Inputs.horizontal = std::clamp(feed + 0.25f * (r - radius) - 1.5f * headingError, -1.0f, 1.0f);
        const float v = Speed(s);
        d.Inputs.acceleration = std::clamp(0.5f * (targetSpeed - v) + 0.3f, 0.0f, 1.0f);
        d.Inputs.brakeReverse = 0;
        s.Step();
        if (t > 8 && std::abs(r - radius) < 1.5f) {
            window += v * v / r;
            windowTime += dt;
            if (windowTime >= 1) {
                best = std::max(best, window * dt / windowTime / kG);
                window = windowTime = 0;
                targetSpeed += 0.25f;
            }
        } else if (t > 8) {
            window = windowTime = 0;
            if (std::abs(r - radius) > 6) break;  // run wide for good
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f g", best);
    return buf;
}

}  // namespace

int CarTest(const GameOptions& options, const std::string& car) {
    Measurer m{options, car};
    m.Measure("accel_0_100_kmh",
              [](CarSession& s) { return Seconds(Floor(s, 60, [&] { return Speed(s) >= 100 * kKmh; })); });
    if (m.failed) return 2;
    m.Measure("top_speed", [](CarSession& s) {
        float best = 0, bestAt = 0;
        int gear = 0;
        Floor(s, 180, [&] {
            const float now = s.Host().GetTime().FixedTime();
            if (Speed(s) > best + 0.01f) best = Speed(s), bestAt = now, gear = s.Car().CurrentGear();
            return now - bestAt > 8;
        });
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f km/h (gear %d)", best * 3.6f, gear);
        return std::string(buf);
    });
    m.Measure("brake_100_0_abs", [](CarSession& s) { return Braking(s, true); });
    m.Measure("brake_100_0_no_abs", [](CarSession& s) { return Braking(s, false); });
    m.Measure("quarter_mile", [](CarSession& s) {
        const host::Vector3 from = s.Car().GetNode().Position();
        return Seconds(Floor(
            s, 120, [&] { return host::Distance(from, s.Car().GetNode().Position()) >= kQuarterMile; }));
    });
    m.Measure("skidpad_50m", [](CarSession& s) { return Skidpad(s, 25); });
    // The 10 % slope's middle, facing uphill and pitched with it.
    m.pose =
        CarSession::Pose{{70, 2.3f, 0}, host::Quaternion::Euler(-std::atan(0.1f) * 180 / 3.14159265f, 0, 0)};
    m.Measure("slope_hold_10pct", [](CarSession& s) {
        s.Driver().Inputs = {};
        s.Driver().Inputs.handBrake = true;
        for (float t = 0; t < 2; t += s.StepTime())
            s.Step();
        const host::Vector3 from = s.Car().GetNode().Position();
        for (float t = 0; t < 20; t += s.StepTime())
            s.Step();
        return Metres(host::Distance(from, s.Car().GetNode().Position()), 4);
    });
    return m.failed ? 2 : 0;
}

}  // namespace app
