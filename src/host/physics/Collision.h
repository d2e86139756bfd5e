#pragma once

#include <cstddef>
#include <span>

#include "host/core/Ref.h"
#include "host/math/Vector3.h"

namespace host {

class Collider;
class Node;
class RigidBody;

// One point of a contact, seen from the side receiving the report.
struct ContactPoint {
    Vector3 point;         // world, between the two surfaces
    Vector3 normal;        // unit, from the other object towards this one
    float separation = 0;  // m, negative while the shapes overlap
    float impulse = 0;     // N·s, normal impulse the solver applied at this point in the last step
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What a body (or a static collider) learns about one touching pair in a physics step. The
// contacts live in the physics backend's buffers: the record is only valid during the callback
// it is handed to; copy what you need to keep.
struct Collision {
    std::span<const ContactPoint> contacts;  // empty in OnCollisionExit
    // Sum of the normal impulses applied to this side in the last step (N·s), pointing away from
    // the other object.
    Vector3 impulse;
    // Velocity of the other object minus this one at the contact, as they met (before the step's
    // contact solve): Dot(normal, relativeVelocity) > 0 while they approach.
    Vector3 relativeVelocity;
    Ref<Collider> collider;    // the other collider (the one of the deepest point)
    Ref<RigidBody> rigidBody;  // the other body, empty for static geometry
    Ref<Node> node;            // the other collider's node
    int layer = 0;             // that node's layer

    std::size_t ContactCount() const { return contacts.size(); }
    const ContactPoint& GetContact(std::size_t i) const { return contacts[i]; }
};

}  // namespace host
