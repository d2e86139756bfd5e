#pragma once

#include <optional>

namespace app {

class CarSession;

// The manoeuvres `zorvan cartest` measures a car with, each from where the session's car stands,
// heading +z on open flat asphalt unless said otherwise. Each drives the session's ScriptedDriver
// and steps the session; none settles the car first (see Settle).
namespace manoeuvre {

// Holds the car still for a moment so every run starts settled on its springs.
void Settle(CarSession& s, float seconds = 1);

// Seconds of full throttle from rest to 100 km/h; none within a minute.
std::optional<float> ZeroTo100(CarSession& s);

struct TopSpeed {
    float kmh = 0;
    int gear = 0;  // the gear it was reached in
};
// Full throttle until the speed has not risen for 8 s (or 3 minutes pass).
TopSpeed FullThrottleTopSpeed(CarSession& s);

// Metres from 100 km/h to rest under the full pedal; none if 100 km/h is never reached.
std::optional<float> Stop100(CarSession& s);

// Seconds over a quarter mile from rest; none within two minutes.
std::optional<float> QuarterMile(CarSession& s);

// The best lateral acceleration (g) held for a second on a clockwise circle of that radius,
// creeping the speed up until the car runs wide.
float Skidpad(CarSession& s, float radius);

// The understeer gradient (deg of road-wheel angle per g) on a clockwise circle of that radius,
// the speed rising slowly from a crawl: the slope of the steered wheels' mean angle against the
// lateral acceleration, fitted between 0.1 g and 0.5 g (or the most the car holds, when less).
// None when the car never holds the circle above 0.3 g.
std::optional<float> UndersteerGradient(CarSession& s, float radius);

// Yaw rate per road-wheel angle (1/s, both in radians) in a steady right turn at `speed` (m/s),
// the wheel held still at about 1 deg of road-wheel angle and the throttle holding the speed.
// None when the car does not reach the speed.
std::optional<float> YawGain(CarSession& s, float speed);

// Metres of sideways travel off the start line after a full-throttle run from rest, the wheel
// centred, until the top speed is reached or `length` metres have been covered.
float StraightLineDrift(CarSession& s, float length);

// The stop (m) from `speed` (m/s) of a car braking every wheel at its tyre's peak grip on the
// surface it stands on, v^2 / (2 mu g), mu weighted by each wheel's load at rest.
float IdealStop(CarSession& s, float speed);

struct BrakeTurn {
    float heading = 0;  // deg turned from the start of the brake to rest, positive to the right
    bool spun = false;  // the body slip passed 60 deg while moving
};
// Full brake with the wheel held at `steer` (right) from `speed` (m/s) to rest; none when the
// car does not reach the speed.
std::optional<BrakeTurn> BrakeAndTurn(CarSession& s, float speed, float steer);

}  // namespace manoeuvre
}  // namespace app
