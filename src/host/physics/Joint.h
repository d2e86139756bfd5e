#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Mathf.h"
#include "host/math/Vector3.h"
#include "host/physics/PhysicsWorld.h"
#include "host/reflect/Fields.h"

namespace host {

class RigidBody;

enum class JointKind { Hinge, Configurable };

// Base of the joints. A joint sits beside the RigidBody it constrains and ties it to
// ConnectedBody, or to the world when that is empty. The joint frame is taken from the poses when
// the joint connects; the authored fields may change at any time (picked up at the next physics
// step; changing the body, anchors or axes reconnects from the current poses). When the force or
// torque it applies exceeds BreakForce or BreakTorque the joint breaks: OnJointBreak(force) goes
// to the components of its node and the joint component is destroyed.
class Joint : public Component {
public:
    Ref<RigidBody> ConnectedBody;
    Vector3 Anchor;                            // m, in the node's space
    Vector3 Axis{1, 0, 0};                     // node space
    bool AutoConfigureConnectedAnchor = true;  // ConnectedAnchor follows the anchor when connecting
    Vector3 ConnectedAnchor;              // m, in the connected body's node space (world space without one)
    float BreakForce = Mathf::Infinity;   // N
    float BreakTorque = Mathf::Infinity;  // N·m
    bool EnableCollision = false;         // the two bodies collide with each other

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(Joint, ConnectedBody), ZORVAN_FIELD(Joint, Anchor),
                      ZORVAN_FIELD(Joint, Axis), ZORVAN_FIELD(Joint, AutoConfigureConnectedAnchor),
                      ZORVAN_FIELD(Joint, ConnectedAnchor), ZORVAN_FIELD(Joint, BreakForce),
                      ZORVAN_FIELD(Joint, BreakTorque), ZORVAN_FIELD(Joint, EnableCollision)));
    }

    ~Joint() override;

    virtual JointKind Kind() const = 0;
    // The body this joint moves: the RigidBody on its node.
    RigidBody* Body() const;
    // Force and torque (about the anchor) the joint applied to its body in the last step.
    Vector3 CurrentForce() const { return link_ ? link_->CurrentForce() : Vector3{}; }
    Vector3 CurrentTorque() const { return link_ ? link_->CurrentTorque() : Vector3{}; }

    // ---- For the physics backend ----
    PhysicsJoint* Physics() const { return link_; }
    void DetachPhysics() {
        world_ = nullptr;
        link_ = nullptr;
    }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Joint(Node& node) : Component(node) {}

private:
    PhysicsWorld* world_ = nullptr;
    PhysicsJoint* link_ = nullptr;
};

}  // namespace host
