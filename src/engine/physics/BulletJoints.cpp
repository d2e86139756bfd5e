// Hinge and configurable joints on btGeneric6DofSpring2Constraint. The constraint's A is the
// joint's own body, B the connected body (or the world): that way Bullet's angles are the body's
// turn relative to what it hangs on, positive by our left-hand rule.

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletInternals.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/ConfigurableJoint.h"
#include "host/physics/HingeJoint.h"

namespace engine::bullet {

namespace {

// Turns hinge and configurable joint components into six-axis spring constraints and keeps the two
// in step. BuildJoint makes a constraint once the bodies it needs are in the world. PollJoints
// then reapplies limits, springs and motors, or destroys the constraint when its frames or its
// body changed and sets structureDirty so that it is built again. CheckJointBreaks reads the
// feedback left by the solver, stores force and torque on the record and breaks overloaded joints.
// Removals here go through DestroyConstraint, which takes the constraint out of the world before
// freeing it.
constexpr float kDeg = host::Mathf::Deg2Rad;
constexpr int kJointIterations = 40;
// Fraction of the error at a limit or locked axis that one step tries to remove: of a 10 mm gap it
// aims to close 8 mm.
constexpr float kStopErp = 0.8f;

// Collects only the settings that need a new constraint when they change. PollJoints compares the
// result with the copy BuildJoint stored; limits, springs and motors are left out because they can
// be reapplied in place.
JointFrameSettings ReadFrames(const host::Joint& j) {
    JointFrameSettings f;
    f.connected = j.ConnectedBody.Get();
    f.anchor = j.Anchor;
    f.axis = j.Axis;
    if (j.Kind() == host::JointKind::Configurable)
        f.secondary = static_cast<const host::ConfigurableJoint&>(j).SecondaryAxis;
    f.autoAnchor = j.AutoConfigureConnectedAnchor;
    // BuildJoint writes ConnectedAnchor itself in automatic mode. Leaving it out here keeps that
    // write from looking like a change and rebuilding the joint.
    if (!f.autoAnchor) f.connectedAnchor = j.ConnectedAnchor;
    f.enableCollision = j.EnableCollision;
    return f;
}

// Lower above upper leaves an axis free; equal locks it.
void SetAxis(btGeneric6DofSpring2Constraint& c, int index, host::ConfigurableJointMotion motion, float lo,
             float hi, float bounciness, const host::SoftJointLimitSpring& spring) {
    using M = host::ConfigurableJointMotion;
    // A limited axis with stiffness above zero becomes a spring centred on 0 without a hard stop,
    // and returns before the limit and bounce are set.
    const bool soft = motion == M::Limited && spring.Spring > 0;
    // Both switches are written on every call, since the same constraint is polled again and may
    // still carry a spring that was turned off since.
    c.enableSpring(index, soft);
    c.enableMotor(index, false);
    if (soft) {
        c.setLimit(index, 1, -1);
        c.setStiffness(index, spring.Spring);
        c.setDamping(index, spring.Damper);
        c.setEquilibriumPoint(index, 0);
        return;
    }
    switch (motion) {
        case M::Locked:
            c.setLimit(index, 0, 0);
            break;
        case M::Free:
            c.setLimit(index, 1, -1);
            break;
        case M::Limited:
            // Unsorted bounds could read as a free axis: low 30 and high -20 become -20 to 30.
            c.setLimit(index, std::min(lo, hi), std::max(lo, hi));
            break;
    }
    c.setBounce(index, bounciness);
}

}  // namespace

// Leaves the record without a constraint when a body is missing or not yet in the world, so a
// later call can try again. The component must still be set.
void Impl::BuildJoint(JointRec& j) {
    host::Joint& comp = *j.component;
    host::Node& node = comp.GetNode();
    auto it = bodyByNode.find(&node);
    BodyRec* own = it == bodyByNode.end() ? nullptr : it->second;
    if (!own || !own->inWorld) {
        if (!own && !j.warnedBody)
            host.GetLog().Error("[{0}] a joint needs a RigidBody on its node", node.Name());
        // A body that exists but is not in the world yet clears the flag, so losing the body later
        // is logged again.
        j.warnedBody = !own;
        return;
    }
    host::RigidBody* connectedRb = comp.ConnectedBody.Get();
    BodyRec* connected = connectedRb ? static_cast<BodyRec*>(connectedRb->Physics()) : nullptr;
    if (connectedRb && (!connected || !connected->inWorld)) return;  // waits for the other body
    if (connected == own) {
        if (!j.warnedBody) host.GetLog().Error("[{0}] a joint cannot connect a body to itself", node.Name());
        j.warnedBody = true;
        return;
    }
    j.warnedBody = false;
    SyncPose(*own);  // frames come from where the nodes are now
    if (connected) SyncPose(*connected);

    const JointFrameSettings frames = ReadFrames(comp);
    // The joint's x axis is its main axis in world space. A zero axis falls back to the node's own
    // x, as normalizing it would divide by zero.
    btVector3 x = ToBt(node.TransformDirection(comp.Axis));
    if (x.length2() < 1e-12f) x = ToBt(node.TransformDirection({1, 0, 0}));
    x.normalize();
    btVector3 y = ToBt(node.TransformDirection(frames.secondary));
    // Takes out the part of y along x so the two are perpendicular: with x = (1,0,0), y = (1,1,0)
    // becomes (0,1,0). Nothing is left if y is zero or parallel to x, and then a perpendicular is
    // picked.
    y -= x * x.dot(y);
    if (y.length2() < 1e-12f) {
        btVector3 unused;
        btPlaneSpace1(x, y, unused);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // The matrix is filled row by row, which puts x, y and z in its columns.
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());

    const host::Vector3 anchor = node.TransformPoint(comp.Anchor);
    host::Vector3 connectedAnchor;
    if (comp.AutoConfigureConnectedAnchor) {
        // Both frames start at the same world point, so the joint begins without a position error.
        // The result is stored on the component, in the connected node's frame or in world space.
        connectedAnchor = anchor;
        comp.ConnectedAnchor = connected ? connected->node->InverseTransformPoint(anchor) : anchor;
    } else {
        connectedAnchor =
            connected ? connected->node->TransformPoint(comp.ConnectedAnchor) : comp.ConnectedAnchor;
    }
    // Bullet places a body at its centre of mass, so both frames are relative to that and not to
    // the node. ShiftJointFrames corrects them when the centre moves.
    const btTransform frameA =
        own->body->getCenterOfMassTransform().inverse() * btTransform(basis, ToBt(anchor));
    btTransform frameB(basis, ToBt(connectedAnchor));
    if (connected) frameB = connected->body->getCenterOfMassTransform().inverse() * frameB;
    btRigidBody& bodyB = connected ? *connected->body : btTypedConstraint::getFixedBody();

    j.constraint =
        std::make_unique<btGeneric6DofSpring2Constraint>(*own->body, bodyB, frameA, frameB, RO_XYZ);
    // The constraint keeps this pointer, so the record must stay at its address while the
    // constraint lives.
    j.constraint->setJointFeedback(&j.feedback);
    j.constraint->enableFeedback(true);
    // A load hanging off a lever converges slowly; joints get more solver passes than contacts.
    j.constraint->setOverrideNumSolverIterations(kJointIterations);
    for (int axis = 0; axis < 6; ++axis)
        j.constraint->setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, axis);
    j.own = own;
    j.connected = connected;
    j.frames = frames;
    ApplyJointSettings(j);
    // The second argument turns off collisions between the linked bodies, hence the negation.
    world.addConstraint(j.constraint.get(), !comp.EnableCollision);
    own->body->activate(true);
    if (connected) connected->body->activate(true);
}

// Does nothing without a constraint. The bodies are woken because a sleeping one would otherwise
// keep hanging where the joint held it.
void Impl::DestroyConstraint(JointRec& j) {
    if (!j.constraint) return;
    world.removeConstraint(j.constraint.get());
    if (j.own && j.own->inWorld) j.own->body->activate(true);
    if (j.connected && j.connected->inWorld) j.connected->body->activate(true);
    j.constraint.reset();
    j.own = nullptr;
    j.connected = nullptr;
}

void Impl::ApplyJointSettings(JointRec& j) {
    btGeneric6DofSpring2Constraint& c = *j.constraint;
    using M = host::ConfigurableJointMotion;
    if (j.kind == host::JointKind::Hinge) {
        const auto& h = static_cast<const host::HingeJoint&>(*j.component);
        // Axes 0 to 2 are linear and 3 to 5 angular. A hinge locks all but 3, the turn about its x
        // axis.
        for (int i = 0; i < 3; ++i)
            c.setLimit(i, 0, 0);
        c.setLimit(4, 0, 0);
        c.setLimit(5, 0, 0);
        if (h.UseLimits) {
            // Degrees become radians: -45 and 90 give about -0.785 and 1.571.
            c.setLimit(3, std::min(h.Limits.Min, h.Limits.Max) * kDeg,
                       std::max(h.Limits.Min, h.Limits.Max) * kDeg);
            c.setBounce(3, h.Limits.Bounciness);
        } else {
            c.setLimit(3, 1, -1);
        }
        c.enableSpring(3, h.UseSpring);
        if (h.UseSpring) {
            c.setStiffness(3, h.Spring.Spring);
            c.setDamping(3, h.Spring.Damper);
            c.setEquilibriumPoint(3, h.Spring.TargetPosition * kDeg);
        }
        c.enableMotor(3, h.UseMotor);
        if (h.UseMotor) {
            c.setTargetVelocity(3, h.Motor.TargetVelocity * kDeg);
            c.setMaxMotorForce(3, h.Motor.Force);
        }
        return;
    }
    const auto& k = static_cast<const host::ConfigurableJoint&>(*j.component);
    // Linear limits are symmetric about the start, so 0.5 and -0.5 both allow half a unit each
    // way.
    const float l = std::fabs(k.LinearLimit.Limit);
    const M linear[3] = {k.XMotion, k.YMotion, k.ZMotion};
    for (int i = 0; i < 3; ++i)
        SetAxis(c, i, linear[i], -l, l, k.LinearLimit.Bounciness, k.LinearLimitSpring);
    SetAxis(c, 3, k.AngularXMotion, k.LowAngularXLimit.Limit * kDeg, k.HighAngularXLimit.Limit * kDeg,
            k.LowAngularXLimit.Bounciness, k.AngularXLimitSpring);
    const float ly = std::fabs(k.AngularYLimit.Limit) * kDeg, lz = std::fabs(k.AngularZLimit.Limit) * kDeg;
    SetAxis(c, 4, k.AngularYMotion, -ly, ly, k.AngularYLimit.Bounciness, k.AngularYZLimitSpring);
    SetAxis(c, 5, k.AngularZMotion, -lz, lz, k.AngularZLimit.Bounciness, k.AngularYZLimitSpring);
}

void Impl::PollJoints() {
    for (auto& jp : joints) {
        JointRec& j = *jp;
        if (j.removed || j.broken || !j.component || !j.constraint) continue;
        // Looked up by node again, because the node's body may have been added, removed or
        // replaced since the joint was built.
        auto it = bodyByNode.find(&j.component->GetNode());
        const BodyRec* own = it == bodyByNode.end() ? nullptr : it->second;
        if (own != j.own || !(ReadFrames(*j.component) == j.frames)) {
            DestroyConstraint(j);  // reconnects from the current poses in the next flush
            structureDirty = true;
            continue;
        }
        ApplyJointSettings(j);
    }
}

// Subtracts delta from the frame origins on b's side, so the anchors stay put on a body whose
// centre of mass moved by delta. An anchor 0.5 above the old centre is 0.3 above one moved up by
// 0.2.
void Impl::ShiftJointFrames(BodyRec& b, const btVector3& delta) {
    const btTransform shift(btQuaternion::getIdentity(), -delta);
    for (auto& j : joints) {
        if (!j->constraint) continue;
        btTransform a = j->constraint->getFrameOffsetA(), bb = j->constraint->getFrameOffsetB();
        bool changed = false;
        if (j->own == &b) {
            a = shift * a;
            changed = true;
        }
        if (j->connected == &b) {
            bb = shift * bb;
            changed = true;
        }
        if (changed) j->constraint->setFrames(a, bb);
    }
}

void Impl::DetachJointsOf(BodyRec& b) {
    for (auto& j : joints)
        if (j->constraint && (j->own == &b || j->connected == &b)) DestroyConstraint(*j);
}

void Impl::CheckJointBreaks() {
    // Indexing keeps the loop valid if a break handler adds a joint and the vector grows.
    for (std::size_t i = 0; i < joints.size(); ++i) {
        JointRec& j = *joints[i];
        if (!j.constraint || j.removed || !j.component) continue;
        const btVector3 force = j.feedback.m_appliedForceBodyA;
        const btVector3 anchor = j.constraint->getCalculatedTransformA().getOrigin();
        const btVector3 arm = anchor - j.own->body->getCenterOfMassPosition();
        // The feedback torque is about the centre of mass; removing the force's lever part moves
        // it to the anchor. With an arm of 2 along x and a force of 10 along y, 20 of the z torque
        // is taken off.
        const btVector3 torque = j.feedback.m_appliedTorqueBodyA - arm.cross(force);
        j.force = FromBt(force);
        j.torque = FromBt(torque);
        host::Joint& comp = *j.component;
        const float f = force.length(), t = torque.length();
        // Reaching a threshold exactly does not break the joint, and neither does a NaN force or
        // torque.
        if (!(f > comp.BreakForce) && !(t > comp.BreakTorque)) continue;
        // The constraint goes and the record is marked broken before the handlers run, so they
        // find the joint already released and PollJoints skips it.
        DestroyConstraint(j);
        j.broken = true;
        host::Node& node = comp.GetNode();
        for (std::size_t k = 0; k < node.ComponentCount(); ++k) {
            host::Component& c = node.GetComponentAt(k);
            if (c.IsActiveAndEnabled()) c.OnJointBreak(f);
        }
        host.Destroy(comp);
    }
}

}  // namespace engine::bullet
