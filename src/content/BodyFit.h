#pragma once

#include "content/BodyModel.h"

namespace host {
class Host;
class Node;
}  // namespace host

namespace content {

// Fits the car on `car` to its built body (under "BuiltBody"), so a car template gives only the
// body's parameters and the physics: each child named after a wheel spot ("FrontLeft", ...) with
// a WheelCollider is placed where the body puts that wheel (x and z from the track and wheelbase;
// y so that at the spring's target position the tyre stands on the ground under the body) and
// takes the body's wheel radius; the body's tyre, rim and disc go under the Wheel's view node (made
// when the template names none), so they turn and steer with the collider; the built headlamps
// switch the template's "BeamLeft" and "BeamRight" lights on their side; a CarController without
// a steering-wheel node gets the body's, and one without a seat camera point gets "Seat" behind it.
void FitCarToBody(host::Host& host, const BodyModel& model, host::Node& car);

}  // namespace content
