/*
 * Keeps a joint registered with the physics world while it is enabled; world_ marks the
 * registration and link_ is the backend's side of it.
 */
#include "host/physics/Joint.h"

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/RigidBody.h"

namespace host {

Joint::~Joint() {
    if (world_) world_->RemoveJoint(*this);
}

void Joint::OnEnable() {
    if (world_) return;
    if (auto* world = GetHost().Service<PhysicsWorld>()) {
        world_ = world;
        link_ = world->AddJoint(*this);
    }
}

void Joint::OnDisable() {
    // Must come before world_ is cleared below.
    if (world_) world_->RemoveJoint(*this);
    world_ = nullptr;
    link_ = nullptr;
}

RigidBody* Joint::Body() const {
    return GetNode().GetComponent<RigidBody>();
}

}  // namespace host
