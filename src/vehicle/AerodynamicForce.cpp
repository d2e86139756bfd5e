/*
 * Finds the vehicle through the node's parents at start, then pushes its body on each fixed step.
 * Without a vehicle the component logs an error and destroys itself.
 */
#include "vehicle/AerodynamicForce.h"

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/physics/RigidBody.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

void AerodynamicForce::Start() {
    Vehicle = GetNode().GetComponentInParent<VehicleController>();
    if (!Vehicle) {
        GetLog().Error("VehicleController not found");
        GetHost().Destroy(*this);
    }
}

host::Vector3 AerodynamicForce::CurrentForce() const {
    if (!Vehicle) return {};
    const host::Vector3 full = GetNode().TransformDirection({0, MaxUpForce, MaxForvardForce});
    // With MaxUpForce -1000 and MaxSpeed 100, a speed of 50 gives -500 along local up; beyond 100
    // the force grows no further.
    return full * host::Mathf::Clamp01(Vehicle->CurrentSpeed / MaxSpeed);
}

void AerodynamicForce::FixedUpdate() {
    if (!Vehicle || !Vehicle->RB) return;
    Vehicle->RB->AddForceAtPosition(CurrentForce(), GetNode().Position());
}

}  // namespace Zorvan
