/*
 * Holds the state and behaviour vehicles share: speed, drift angle, ground contact, bounds,
 * visibility and reset. Awake finds the body and measures the bounds, Start settles the vehicle on
 * its wheels, and FixedUpdate refreshes the motion values that SpeedInHour and VehicleDirection
 * read, so those answers are as old as the last physics step. A derived class that overrides Awake
 * or FixedUpdate has to call the one here to keep that state filled.
 */
#include "vehicle/VehicleController.h"

#include <cmath>

#include "foundation/ActionExtentions.h"
#include "foundation/B.h"
#include "foundation/C.h"
#include "foundation/GameSettings.h"
#include "foundation/VectorExtentions.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Time.h"
#include "host/physics/Collision.h"
#include "host/physics/PhysicsWorld.h"
#include "host/reflect/StateHash.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

namespace {
constexpr float VisibilityCheckInterval = 0.5f;  // s of game time between renderer scans
constexpr float ResetLift = 2;                   // m
}  // namespace

float VehicleController::SpeedInHour() const {
    // Without settings the speed is given in kilometres per hour.
    const GameBalance::GameSettings* settings = B::GameSettings(GetHost());
    const bool km = !settings || settings->EnumMeasurementSystem == MeasurementSystem::KM;
    return CurrentSpeed * (km ? C::KPHMult : C::MPHMult);
}

// Below 1 m/s the vehicle counts as standing, as the angle of a tiny velocity says little. Above
// that, 30 degrees of drift gives 1 and 150 gives -1; exactly 90 counts as backwards.
int VehicleController::VehicleDirection() const {
    if (CurrentSpeed < 1) return 0;
    return host::Mathf::Abs(VelocityAngle) < 90 ? 1 : -1;
}

// Although const, this refreshes a cached answer, at most once per interval, so a result can lag
// behind the renderers by half a second. With no views set it answers false.
bool VehicleController::VehicleIsVisible() const {
    const float now = GetTime().Now();
    if (now - lastCheckVisibleTime_ > VisibilityCheckInterval) {
        isVisible_ = false;
        for (const host::Ref<host::MeshRenderer>& view : BaseViews)
            if (view && view->IsVisible()) {
                isVisible_ = true;
                break;
            }
        lastCheckVisibleTime_ = now;
    }
    return isVisible_;
}

void VehicleController::Awake() {
    RB = GetNode().GetComponent<host::RigidBody>();
    if (!RB)
        GetLog().Error("[{0}] VehicleController without RigidBody", GetNode().Name());
    else if (COM)
        RB->SetCenterOfMass(COM->LocalPosition());
    ComputeBounds();
}

void VehicleController::ComputeBounds() {
    host::Node& node = GetNode();
    // Measured with the vehicle unrotated, so the box lines up with the vehicle's own axes.
    const host::Quaternion rotation = node.Rotation();
    node.SetRotation(host::Quaternion::Identity());

    const bool fill = BaseViews.empty();
    const std::vector<host::MeshRenderer*> renderers = node.GetComponentsInChildren<host::MeshRenderer>();
    if (renderers.empty()) {
        GetLog().Error("[{0}] VehicleController without an active MeshRenderer: no bounds", node.Name());
    } else {
        // Starting from a real renderer's box keeps the world origin out of the result, which an
        // empty box would pull in.
        host::Bounds box = renderers.front()->Bounds();
        host::MeshRenderer* largest = nullptr;
        float largestSize = 0;
        for (host::MeshRenderer* renderer : renderers) {
            const host::Bounds b = renderer->Bounds();
            box.Encapsulate(b);
            // Only used when no views were authored. Size is the squared diagonal, not the volume:
            // a 4 x 2 x 1 box scores 21 and beats a 3 x 3 x 1 box with 19. On a tie the earlier
            // renderer stays.
            if (fill && (!largest || b.Size().SqrMagnitude() > largestSize)) {
                largest = renderer;
                largestSize = b.Size().SqrMagnitude();
            }
        }
        const host::Vector3 size = box.Size();
        // The centre is converted to local space while the node is still unrotated; the size stays
        // as measured in world units.
        Bounds = host::Bounds(node.InverseTransformPoint(box.center), size);
        Size = host::Mathf::Max(size.x, host::Mathf::Max(size.y, size.z));
        if (fill && largest) BaseViews = {host::Ref<host::MeshRenderer>(largest)};
    }

    node.SetRotation(rotation);
}

namespace {
constexpr float SettleReach = 1;  // m a spawned vehicle may be moved to rest on its wheels
}  // namespace

void VehicleController::Start() {
    host::PhysicsWorld* world = GetHost().Service<host::PhysicsWorld>();
    if (!world || !RB || RB->IsKinematic) return;
    // Each wheel's ray from the top of its tyre at full compression, as the wheel casts it; at
    // rest the ground lies the tyre's diameter and the uncompressed share of the travel below.
    float offset = 0;
    int hits = 0;
    for (const host::Ref<Wheel>& ref : Wheels) {
        const Wheel* wheel = ref.Get();
        const host::WheelCollider* collider = wheel ? wheel->WheelCollider() : nullptr;
        if (!collider || !collider->IsActiveAndEnabled()) continue;
        const host::Node& node = collider->GetNode();
        const host::Vector3 up = node.Rotation() * host::Vector3::Up();
        const host::Vector3 top = node.TransformPoint(collider->Center) + up * collider->Radius;
        // A radius of 0.35, a travel of 0.2 and a target position of 0.5 give 0.7 + 0.1 = 0.8 m.
        const float rest = 2 * collider->Radius +
                           collider->SuspensionDistance * (1 - collider->SuspensionSpring.TargetPosition);
        host::RaycastHit hit;
        // One wheel with no ground in reach cancels the whole settling, and the vehicle keeps its
        // spawn position.
        if (!world->Raycast(top, -up, rest + SettleReach, host::PhysicsWorld::AllLayers, hit, RB.Get()))
            return;
        // Positive when the wheel hangs too high: a hit at 1.1 with a rest of 0.8 adds 0.3. If
        // that is the average, the vehicle moves down 0.3 m along its own up axis.
        offset += hit.distance - rest;
        ++hits;
    }
    // The zero test comes first to keep the division valid. Ray length already caps the drop, so
    // the reach test matters for lifts out of the ground.
    if (hits == 0 || std::abs(offset / static_cast<float>(hits)) > SettleReach) return;
    host::Node& node = GetNode();
    node.SetPosition(node.Position() - node.Up() * (offset / static_cast<float>(hits)));
}

void VehicleController::FixedUpdate() {
    const host::Vector3 velocity = RB ? RB->Velocity() : host::Vector3{};
    CurrentSpeed = velocity.Magnitude();
    // Saved before the angle is overwritten, so the two together show how the drift changed over
    // one step.
    PrevVelocityAngle = VelocityAngle;
    VelocityAngle = host::SignedAngle(VectorExtentions::ZeroHeight(GetNode().Forward()),
                                      VectorExtentions::ZeroHeight(velocity), host::Vector3::Up());
    bool grounded = false;
    for (const host::Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->IsGrounded()) grounded = true;  // every wheel is asked
    VehicleIsGrounded = grounded;
}

void VehicleController::OnCollisionEnter(const host::Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionAction, *this, collision);
}

void VehicleController::OnCollisionStay(const host::Collision& collision) {
    ActionExtentions::SafeInvoke(CollisionStayAction, *this, collision);
}

// Keeps only the heading, which drops pitch and roll: a vehicle on its side at height 0.5 ends
// upright at 2.5. Both velocities are cleared so it does not carry on with its old motion, and
// listeners are called last, once the new pose is set.
void VehicleController::ResetVehicle() {
    host::Node& node = GetNode();
    if (RB) {
        RB->SetVelocity({});
        RB->SetAngularVelocity({});
    }
    const float heading = node.EulerAngles().y;
    const host::Vector3 position = node.Position() + host::Vector3::Up() * ResetLift;
    const host::Quaternion rotation = host::Quaternion::AngleAxis(heading, host::Vector3::Up());
    if (RB) {
        RB->SetPosition(position);
        RB->SetRotation(rotation);
    } else {
        node.SetPositionAndRotation(position, rotation);
    }
    ActionExtentions::SafeInvoke(ResetVehicleAction);
}

void VehicleController::HashState(host::StateHasher& hasher) const {
    hasher.Add(Bounds.center.x);
    hasher.Add(Bounds.center.y);
    hasher.Add(Bounds.center.z);
    hasher.Add(Size);
    hasher.Add(VehicleIsGrounded);
    hasher.Add(CurrentSpeed);
    hasher.Add(VelocityAngle);
    hasher.Add(PrevVelocityAngle);
    // The visibility cache is part of the hash, so a call to VehicleIsVisible that triggers a scan
    // changes it.
    hasher.Add(lastCheckVisibleTime_);
    hasher.Add(isVisible_);
}

}  // namespace Zorvan
