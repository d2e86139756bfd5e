/*
 * Carries a body part from fixed to loose to detached. Damage uses up its health until SetAsLoose
 * gives it a rigid body of its own and, if it has joints, a hinge to the vehicle. From then on
 * Update watches the hinge each frame and calls Detach when it is gone, stretched too far or held
 * at speed for too long; a joint break does the same. References to the vehicle are gathered once,
 * by whichever of Start, a hit or SetAsLoose comes first.
 */
#include "damage/DetachableObject.h"

#include <cmath>
#include <limits>

#include "damage/VehicleDamageController.h"
#include "foundation/TransformExtensions.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/math/Random.h"
#include "host/physics/Collision.h"
#include "host/reflect/StateHash.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

void DetachableObject::Start() {
    if (!started_) Gather();
    if (LooseForce == 0) SetAsLoose();
}

// Also run by a hit that comes before the part's first start (a part added while the car starts).
void DetachableObject::Gather() {
    host::Node& node = TR();
    DestroyableChilds.clear();
    for (DamageableObject* part : node.GetComponentsInChildren<DamageableObject>())
        DestroyableChilds.emplace_back(part);
    Colliders.clear();
    for (host::Collider* collider : node.GetComponentsInChildren<host::Collider>())
        Colliders.emplace_back(collider);
    ParentBody = TransformExtensions::GetTopmostParentComponent<host::RigidBody>(node);
    VehicleDamageController = node.GetComponentInParent<Zorvan::VehicleDamageController>();
    if (VehicleDamageController)
        Vehicle = VehicleDamageController->GetNode().GetComponent<VehicleController>();
    initialPos_ = node.LocalPosition();
    LooseHealth = LooseForce;
    started_ = true;
}

void DetachableObject::SetDamageForce(float force) {
    // A part with zero LooseForce is loosened by Start and a negative one is never loosened by
    // damage, so neither counts hits.
    if (isLoose_ || LooseForce <= 0) return;
    // Must come before the subtraction: Gather sets LooseHealth to LooseForce and would otherwise
    // wipe out this hit.
    if (!started_) Gather();
    if (UseLoseHealth) {
        // With LooseForce 1, three hits of 0.4 leave 0.6, 0.2 and -0.2, so the third loosens the
        // part; without UseLoseHealth none of them would.
        LooseHealth -= force;
        if (LooseHealth <= 0) SetAsLoose();
    } else if (force >= LooseForce) {
        SetAsLoose();
    }
}

void DetachableObject::SetAsLoose() {
    if (isLoose_) return;
    if (!started_) Gather();
    // Set before anything is built, so a repeated call cannot add a second body or hinge.
    isLoose_ = true;
    host::Node& node = TR();
    // Built in a batch so the body and the hinge join the world with their settings in place.
    host::Host::AwakeBatch batch(GetHost());
    RB = node.AddComponent<host::RigidBody>();
    RB->Mass = Mass;
    RB->Drag = Drag;
    RB->AngularDrag = AngularDrag;
    for (const host::Ref<host::Collider>& collider : Colliders)
        if (collider) collider->SetEnabled(true);

    host::RigidBody* parentBody = ParentBody.Get();
    // With no vehicle body there is nothing to hinge to. The part still counts as loose only, and
    // the next Update finds no hinge and finishes the detaching.
    if (!parentBody) {
        node.SetParent(nullptr, true);
        return;
    }
    // The part's mass moves from the vehicle to its own body; the floor keeps the vehicle's mass
    // positive.
    parentBody->Mass = std::max(parentBody->Mass - Mass, 1e-3f);
    // Takes the vehicle's velocity at the part's position, spin included, so the part does not
    // jerk against the hinge as it comes loose.
    RB->SetVelocity(parentBody->GetPointVelocity(node.Position()));
    RB->SetAngularVelocity(parentBody->AngularVelocity());

    if (Joints.empty()) return;  // hangs free and comes off on the next frame
    chosenJoint =
        Joints[static_cast<std::size_t>(GetHost().GetRandom().Range(0, static_cast<int>(Joints.size())))];

    host::HingeJoint* hinge = node.AddComponent<host::HingeJoint>();
    hinge_ = hinge;
    hinge->ConnectedBody = parentBody;
    hinge->Anchor = chosenJoint.hingeAnchor;
    hinge->Axis = chosenJoint.hingeAxis;
    hinge->AutoConfigureConnectedAnchor = false;
    // Where the anchor sits on the car now; the same as the part's start position plus the anchor
    // while the part is a direct, unturned child of the body.
    hinge->ConnectedAnchor =
        parentBody->GetNode().InverseTransformPoint(node.TransformPoint(chosenJoint.hingeAnchor));
    hinge->EnableCollision = false;
    hinge->UseLimits = chosenJoint.useLimits;
    hinge->Limits = {chosenJoint.minLimit, chosenJoint.maxLimit, chosenJoint.bounciness};
    hinge->UseSpring = chosenJoint.useSpring;
    hinge->Spring = {chosenJoint.springForce, chosenJoint.springDamper, chosenJoint.springTargetPosition};
    hinge->BreakForce = BreakForce;
    // Only force can break the hinge, never torque.
    hinge->BreakTorque = std::numeric_limits<float>::infinity();
    // The anchor's place in the parent's space, kept so that Update can measure how far the hinge
    // has been pulled apart.
    if (host::Node* parent = node.Parent())
        OnStartJointPos = parent->InverseTransformPoint(node.TransformPoint(chosenJoint.hingeAnchor));
}

void DetachableObject::Update() {
    if (!isLoose_ || isDetached_) return;
    host::Node& node = TR();
    // Runs once, on the first update after loosening: the damageable objects on and under the part
    // die with it.
    if (!ChildsIsDestroyed) {
        for (const host::Ref<DamageableObject>& child : DestroyableChilds)
            if (child) child->Kill();
        ChildsIsDestroyed = true;
    }
    host::HingeJoint* hinge = hinge_.Get();
    // No hinge, whether none was made or it has since gone, means the part comes off now.
    bool tear = true;
    if (hinge) {
        tear = false;
        if (const host::Node* parent = node.Parent())
            tear = (parent->TransformPoint(OnStartJointPos) - node.TransformPoint(chosenJoint.hingeAnchor))
                       .SqrMagnitude() > 0.25f;
    }
    if (hinge && chosenJoint.UseDetachSpeed) {
        const VehicleController* vehicle = Vehicle.Get();
        const float speed = vehicle ? vehicle->CurrentSpeed : 0.0f;
        // The spring stiffens with speed: at half of maxDetachSpeed it is midway between
        // springForce and springForceMaxSpeed.
        const float t = host::Mathf::InverseLerp(0, chosenJoint.maxDetachSpeed, speed);
        const int direction = (vehicle ? vehicle->VehicleDirection() : 0) * chosenJoint.carDirection;
        const bool along = direction >= 0;  // the sign of 0 counts as +1
        hinge->Spring = {host::Mathf::Lerp(chosenJoint.springForce, chosenJoint.springForceMaxSpeed, t),
                         hinge->Spring.Damper,
                         along ? chosenJoint.springTargetPositionMaxSpeed : chosenJoint.springTargetPosition};
        hinge->UseSpring = true;
        // The time above the limit must be unbroken: one frame at or below it, or moving the other
        // way, starts the count again.
        if (speed > chosenJoint.maxDetachSpeed && along) {
            DetachTimer += GetHost().GetTime().DeltaTime();
            tear = tear || DetachTimer >= chosenJoint.DetachTime;
        } else {
            DetachTimer = 0;
        }
    }
    if (tear) Detach();
}

void DetachableObject::OnCollisionEnter(const host::Collision& collision) {
    if (!isLoose_ || isDetached_) return;
    // A loose part has its own body, so it passes its contacts on to the vehicle's damage and
    // controller; once detached it stops.
    if (Zorvan::VehicleDamageController* controller = VehicleDamageController.Get())
        controller->OnCollision(collision, false);
    if (VehicleController* vehicle = Vehicle.Get()) vehicle->OnCollisionEnter(collision);
}

void DetachableObject::OnJointBreak(float) {
    if (isLoose_ && !isDetached_) Detach();
}

void DetachableObject::Detach() {
    // Disabled so that Update no longer runs; isDetached_ also turns away later collision and
    // joint callbacks.
    SetEnabled(false);
    isDetached_ = true;
    if (host::HingeJoint* hinge = hinge_.Get()) {
        GetHost().Destroy(*hinge);
        hinge_ = nullptr;
        // Halved only if a hinge was still there to remove: 30 m/s becomes 15.
        if (RB) RB->SetVelocity(RB->Velocity() * 0.5f);
    }
    TR().SetParent(nullptr, true);
}

void DetachableObject::HashState(host::StateHasher& hasher) const {
    hasher.Add(isLoose_);
    hasher.Add(isDetached_);
    hasher.Add(LooseHealth);
    hasher.Add(DetachTimer);
}

}  // namespace Zorvan
