/*
 * Computes a hinge's turning speed from the angular velocities of its two bodies.
 */
#include "host/physics/HingeJoint.h"

#include "host/core/Node.h"
#include "host/physics/RigidBody.h"

namespace host {

float HingeJoint::Velocity() const {
    const RigidBody* body = Body();
    if (!body) return 0;
    Vector3 w = body->AngularVelocity();
    // Without a connected body the other side counts as still.
    if (const RigidBody* other = ConnectedBody.Get()) w -= other->AngularVelocity();
    const Vector3 axis = GetNode().TransformDirection(Axis).Normalized();
    return Dot(w, axis) * Mathf::Rad2Deg;
}

}  // namespace host
