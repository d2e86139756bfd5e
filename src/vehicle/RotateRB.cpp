/*
 * Turns a rigid body by a fixed angle each physics step, using the body found in Start.
 */
#include "vehicle/RotateRB.h"

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Quaternion.h"

namespace Zorvan {

void RotateRB::Start() {
    RB = GetNode().GetComponent<host::RigidBody>();
    if (!RB) {
        GetLog().Error("[{0}] RotateRB without RigidBody", GetNode().Name());
        SetEnabled(false);
    }
}

void RotateRB::FixedUpdate() {
    if (!RB) return;
    // Multiplying on the right turns about the body's own axes; 90 deg/s over 0.02 s is 1.8
    // degrees.
    RB->MoveRotation(RB->Rotation() * host::Quaternion::Euler(RotateVelocity * GetTime().FixedDeltaTime()));
}

}  // namespace Zorvan
