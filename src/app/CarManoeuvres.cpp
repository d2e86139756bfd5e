/*
 * Puts a car through scripted runs and boils each down to a figure. A run writes the
 * ScriptedDriver's inputs, calls Step, then reads the car's speed, position or wheel angles.
 * Inputs stay as last written, so a run-up through FullThrottle ends with the throttle still open
 * and the next phase has to clear it. Time is counted by adding up StepTime, and distances and
 * times start at the call, so the car should already stand settled. IdealStop alone takes no steps
 * and computes from the wheel contacts as they are.
 */
#include "app/CarManoeuvres.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/CarSession.h"
#include "app/ScriptedDriver.h"
#include "host/core/Time.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace app::manoeuvre {
namespace {

constexpr float kKmh = 1 / 3.6f;
constexpr float kG = 9.81f;
constexpr float kPi = 3.14159265f;
constexpr float kQuarterMile = 402.336f;

float Speed(const CarSession& s) {
    // In m/s: callers compare it with km/h figures multiplied by kKmh.
    return s.Car().CurrentSpeed;
}

host::Vector3 Position(const CarSession& s) {
    return s.Car().GetNode().Position();
}

// Full throttle until `until` says stop or `limit` seconds pass; the time taken, or none.
template <class Until>
std::optional<float> FullThrottle(CarSession& s, float limit, Until until) {
    s.Driver().Inputs = {};
    s.Driver().Inputs.acceleration = 1;
    for (float t = 0; t < limit; t += s.StepTime()) {
        s.Step();
        // `t` is the time before this step, so the step is added: a condition met on the very
        // first step gives one StepTime, not 0.
        if (until()) return t + s.StepTime();
    }
    return std::nullopt;
}

// Full throttle until the speed has not risen for 8 s, `limit` seconds pass or `stop` holds.
template <class Stop>
TopSpeed FullThrottleUntilFlat(CarSession& s, float limit, Stop stop) {
    TopSpeed top;
    float best = 0, bestAt = 0;
    FullThrottle(s, limit, [&] {
        const float now = s.Host().GetTime().FixedTime();
        // Compared with the best so far, not with the last step, so a slow creep still counts once
        // it adds up to 0.01 m/s. The gear is noted at the same moment, so a later shift does not
        // change the one reported.
        if (Speed(s) > best + 0.01f) best = Speed(s), bestAt = now, top.gear = s.Car().CurrentGear();
        return now - bestAt > 8 || stop();
    });
    top.kmh = best * 3.6f;
    return top;
}

// The car's heading about the vertical, radians, positive to the right of +z.
float Heading(const CarSession& s) {
    const host::Vector3 f = s.Car().GetNode().Forward();
    // x comes first, so +z gives 0 and +x gives a quarter turn to the right.
    return std::atan2(f.x, f.z);
}

// The steered wheels' mean road-wheel angle, degrees, positive to the right.
float RoadWheelAngle(const CarSession& s) {
    float sum = 0;
    int n = 0;
    for (const host::Ref<Zorvan::Wheel>& wheel : s.Car().SteeringWheels)
        if (wheel && wheel->WheelCollider()) {
            // Empty wheel slots and wheels without a collider are left out of both sum and count,
            // so they do not pull the mean towards zero.
            sum += wheel->WheelCollider()->SteerAngle();
            ++n;
        }
    return n ? sum / static_cast<float>(n) : 0.0f;
}

// Steers onto a clockwise circle (seen from above) round `centre`; the car's distance from it.
float SteerOnCircle(CarSession& s, const host::Vector3& centre, float radius) {
    const host::Node& node = s.Car().GetNode();
    // Flattened to the ground plane, so ride height does not add to the radius.
    host::Vector3 toCar = node.Position() - centre;
    toCar.y = 0;
    const float r = toCar.Magnitude();
    const host::Vector3 radial = toCar * (1 / std::max(r, 0.01f));
    // Clockwise seen from above: the tangent is radial turned a quarter turn.
    const host::Vector3 tangent{radial.z, 0, -radial.x};
    host::Vector3 forward = node.Forward();
    forward.y = 0;
    // Signed angle from the tangent to the car's heading, positive when the nose points right of
    // the tangent, that is, into the circle.
    const float headingError = std::atan2(host::Dot(host::Cross(tangent, forward), host::Vector3::Up()),
                                          host::Dot(tangent, forward));
    // A steady share of the wheel for the radius itself, so the two corrections only have to
    // remove errors: about 0.18 at 25 m and 0.09 at 50 m.
    const float feed = std::atan(2.7f / radius) * 180 / kPi / 34;
    // Being wide steers right, towards the centre; pointing too far in steers left, which damps
    // the approach. At 25 m radius, 1 m wide and along the tangent, this gives 0.18 + 0.25 = 0.43.
    s.Driver().Inputs.horizontal = std::clamp(feed + 0.25f * (r - radius) - 1.5f * headingError, -1.0f, 1.0f);
    return r;
}

// The throttle that brings the speed to `target` without the brake.
float HoldSpeed(float target, float speed) {
    // 0.3 is the throttle at the target itself. It is fully open from 1.4 m/s below and shut from
    // 0.6 m/s above, where the car can only coast down.
    return std::clamp(0.5f * (target - speed) + 0.3f, 0.0f, 1.0f);
}

// Least-squares slope of y over x.
float Slope(const std::vector<float>& x, const std::vector<float>& y) {
    // Pairs are matched by index, so y needs at least as many values as x. The sums are doubles
    // because the slope comes from differences of large, nearly equal products.
    const auto n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += static_cast<double>(x[i]) * x[i];
        sxy += static_cast<double>(x[i]) * y[i];
    }
    const double d = n * sxx - sx * sx;
    // d is 0 for no points or a single one, which gives a slope of 0 instead of a division by
    // zero. Points (0.1, 2) and (0.3, 3) give 0.2 / 0.04 = 5.
    return d > 0 ? static_cast<float>((n * sxy - sx * sy) / d) : 0.0f;
}

}  // namespace

void Settle(CarSession& s, float seconds) {
    s.Driver().Inputs = {};
    s.Driver().Inputs.brakeReverse = 0;
    for (float t = 0; t < seconds; t += s.StepTime())
        s.Step();
}

std::optional<float> ZeroTo100(CarSession& s) {
    return FullThrottle(s, 60, [&] { return Speed(s) >= 100 * kKmh; });
}

TopSpeed FullThrottleTopSpeed(CarSession& s) {
    return FullThrottleUntilFlat(s, 180, [] { return false; });
}

std::optional<float> Stop100(CarSession& s) {
    if (!ZeroTo100(s)) return std::nullopt;
    // The run-up left the throttle open; it has to be cleared before the brake goes on.
    s.Driver().Inputs = {};
    s.Driver().Inputs.brakeReverse = 1;
    const host::Vector3 from = Position(s);
    // 0.2 m/s counts as rest. A car still rolling after 30 s returns the distance covered so far.
    for (float t = 0; t < 30 && Speed(s) > 0.2f; t += s.StepTime())
        s.Step();
    return host::Distance(from, Position(s));
}

std::optional<float> QuarterMile(CarSession& s) {
    const host::Vector3 from = Position(s);
    return FullThrottle(s, 120, [&] { return host::Distance(from, Position(s)) >= kQuarterMile; });
}

float Skidpad(CarSession& s, float radius) {
    // The centre lies to +x, so a car facing +z starts on the circle and already along its
    // clockwise tangent.
    const host::Vector3 centre = Position(s) + host::Vector3{radius, 0, 0};
    ScriptedDriver& d = s.Driver();
    const float dt = s.StepTime();
    float targetSpeed = 6;
    float best = 0;
    float window = 0, windowTime = 0;
    for (float t = 0; t < 120; t += dt) {
        const float r = SteerOnCircle(s, centre, radius);
        const float v = Speed(s);
        d.Inputs.acceleration = HoldSpeed(targetSpeed, v);
        d.Inputs.brakeReverse = 0;
        s.Step();
        // The first 8 s are for gathering speed and finding the line. After that, only steps
        // within 1.5 m of the circle count.
        if (t > 8 && std::abs(r - radius) < 1.5f) {
            window += v * v / r;
            windowTime += dt;
            if (windowTime >= 1) {
                // The sum times dt over the window's time is the mean of v^2 / r. A steady 12 m/s
                // at 25 m is 5.76 m/s^2, or 0.59 g.
                best = std::max(best, window * dt / windowTime / kG);
                window = windowTime = 0;
                // The target rises only after a full second on the line, so a car that is
                // struggling is not pushed faster.
                targetSpeed += 0.25f;
            }
        } else if (t > 8) {
            // Leaving the line throws away the part-filled window, so the second must be unbroken.
            // Between 1.5 m and 6 m off, the car may still recover.
            window = windowTime = 0;
            if (std::abs(r - radius) > 6) break;  // run wide for good
        }
    }
    return best;
}

std::optional<float> UndersteerGradient(CarSession& s, float radius) {
    const host::Vector3 centre = Position(s) + host::Vector3{radius, 0, 0};
    ScriptedDriver& d = s.Driver();
    const float dt = s.StepTime();
    constexpr float kSettle = 10;   // s to gather speed and find the line
    constexpr float kRise = 0.15f;  // m/s per second: slow enough to stay in the steady state
    float targetSpeed = 4;
    std::vector<float> lateral, angle;  // g, deg: one pair per step on the line
    float most = 0;
    for (float t = 0; t < 200; t += dt) {
        const float r = SteerOnCircle(s, centre, radius);
        d.Inputs.acceleration = HoldSpeed(targetSpeed, Speed(s));
        d.Inputs.brakeReverse = 0;
        s.Step();
        if (t < kSettle) continue;
        // Rises before the line check, so it goes on even while samples are skipped. On a 50 m
        // circle 0.5 g needs 15.7 m/s, reached some 78 s after settling.
        targetSpeed += kRise * dt;
        // For the first 10 s after settling a car off the line is only skipped; later it ends the
        // run, and the samples so far are used.
        if (std::abs(r - radius) > 3) {
            if (t > kSettle + 10) break;  // it cannot hold the line any more
            continue;
        }
        const float v = Speed(s);
        const float g = v * v / r / kG;
        most = std::max(most, g);
        lateral.push_back(g);
        angle.push_back(RoadWheelAngle(s));
    }
    // Also keeps the fit's upper bound at 0.25 g or more, so it stays above the lower bound of 0.1
    // g.
    if (most < 0.3f) return std::nullopt;
    // Below 0.1 g the steering is all geometry; near the limit the tyres saturate.
    const float high = std::min(0.5f, most - 0.05f);
    std::vector<float> x, y;
    for (std::size_t i = 0; i < lateral.size(); ++i)
        if (lateral[i] >= 0.1f && lateral[i] <= high) {
            x.push_back(lateral[i]);
            y.push_back(angle[i]);
        }
    return Slope(x, y);
}

std::optional<float> YawGain(CarSession& s, float speed) {
    if (!FullThrottle(s, 60, [&] { return Speed(s) >= speed; })) return std::nullopt;
    const Zorvan::CarController& car = s.Car();
    // The wheel position that asks for 1 deg of road-wheel angle at this speed.
    const float limit = car.Steer.EnableSteerLimit ? car.Steer.SteerLimitCurve.Evaluate(speed) : 1.0f;
    // Degrees of road-wheel angle at full wheel. A product of 15 asks for 1/15, about 0.067 of the
    // wheel. Below 1 the full wheel is used, which does no harm as the real angle is measured
    // later.
    const float reach = limit * car.Steer.MaxSteerAngle * std::max(car.WheelMaxSteerAngle, 0.01f);
    ScriptedDriver& d = s.Driver();
    d.Inputs = {};
    d.Inputs.horizontal = std::clamp(1 / std::max(reach, 1e-3f), 0.0f, 1.0f);
    const float dt = s.StepTime();
    float integral = 0.3f;
    double yaw = 0, steer = 0;
    for (float t = 0; t < 10; t += dt) {
        const float error = speed - Speed(s);
        // Learns the throttle that holds the speed, which a proportional term alone would miss by
        // a steady error. Clamped to the pedal's range so it cannot wind up.
        integral = std::clamp(integral + 0.2f * error * dt, 0.0f, 1.0f);
        d.Inputs.acceleration = std::clamp(0.5f * error + integral, 0.0f, 1.0f);
        s.Step();
        if (t >= 6) {  // steady by now: average the last four seconds
            yaw += car.RB->AngularVelocity().y;
            steer += RoadWheelAngle(s) * kPi / 180;
        }
    }
    // Both sums cover the same steps, so their ratio is the ratio of the means.
    return steer > 0 ? static_cast<float>(yaw / steer) : 0.0f;
}

float StraightLineDrift(CarSession& s, float length) {
    const host::Vector3 from = Position(s);
    host::Vector3 ahead = s.Car().GetNode().Forward();
    // Flattened and brought back to unit length, so a pitched nose does not shorten the distances
    // measured along it.
    ahead.y = 0;
    ahead = ahead * (1 / std::max(ahead.Magnitude(), 1e-6f));
    const host::Vector3 right{ahead.z, 0, -ahead.x};
    float most = 0;
    // Run for its stop condition, which also does the measuring; the top speed is not used.
    FullThrottleUntilFlat(s, 300, [&] {
        const host::Vector3 moved = Position(s) - from;
        // The largest offset to either side during the run, not the one at its end.
        most = std::max(most, std::abs(host::Dot(moved, right)));
        return host::Dot(moved, ahead) >= length;
    });
    return most;
}

float IdealStop(CarSession& s, float speed) {
    double load = 0, grip = 0;
    for (const host::Ref<Zorvan::Wheel>& wheel : s.Car().Wheels) {
        const host::WheelCollider* collider = wheel ? wheel->WheelCollider() : nullptr;
        // Wheels in the air carry no load and are skipped; with none on the ground the result is
        // 0.
        if (!collider || !wheel->IsGrounded()) continue;
        const host::WheelFrictionCurve& c = collider->ForwardFriction;
        const float n = wheel->GetHit().force;
        load += n;
        // Loads of 4000 and 2000 with peaks of 1.0 and 0.7 give mu 5400 / 6000 = 0.9, and 43.7 m
        // from 100 km/h.
        grip += n * c.Stiffness * std::max(c.ExtremumValue, c.AsymptoteValue);
    }
    const double mu = load > 0 ? grip / load : 0;
    return mu > 0 ? static_cast<float>(speed * speed / (2 * mu * kG)) : 0.0f;
}

std::optional<BrakeTurn> BrakeAndTurn(CarSession& s, float speed, float steer) {
    if (!FullThrottle(s, 60, [&] { return Speed(s) >= speed; })) return std::nullopt;
    ScriptedDriver& d = s.Driver();
    d.Inputs = {};
    d.Inputs.brakeReverse = 1;
    d.Inputs.horizontal = steer;
    BrakeTurn turn;
    float heading = Heading(s);
    double turned = 0;
    for (float t = 0; t < 20 && Speed(s) > 0.2f; t += s.StepTime()) {
        s.Step();
        const float now = Heading(s);
        // Takes the short way round, so a step from 179 to -179 deg adds 2, not -358. Summing the
        // steps lets the total pass a full turn.
        turned += std::remainder(now - heading, 2 * kPi);
        heading = now;
        // Below walking pace the drift angle says little.
        if (Speed(s) > 1 && std::abs(s.Car().VelocityAngle) > 60) turn.spun = true;
    }
    turn.heading = static_cast<float>(turned * 180 / kPi);
    return turn;
}

}  // namespace app::manoeuvre
