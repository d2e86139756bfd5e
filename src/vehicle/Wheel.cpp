#include "vehicle/Wheel.h"

#include <cmath>

#include "ground/GroundDetection.h"
#include "ground/IGroundEntity.h"
#include "host/core/Host.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/StateHash.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

namespace {
// Sub-stepping of the vehicle's wheels: finer below this speed (m/s), coarser at and above it.
constexpr float SubstepSpeedThreshold = 40;
constexpr int SubstepsBelowThreshold = 13;
constexpr int SubstepsAboveThreshold = 8;
constexpr float ViewFollowShare = 0.3f;  // of the way to the collider pose per frame
constexpr float RotateDegreesPerRpmSecond = 6.28f;
constexpr float AntiRollFactor = 3;

// The component the default config is embedded in.
host::Component* DetectorOwner(host::Host& host) {
    return GroundDetection::Instance(host);
}
}  // namespace

// ---- Commands ----

// Here, where VehicleController is complete.
VehicleController* Wheel::Vehicle() const {
    return vehicle_.Get();
}

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    if (!(DriveWheel || forceSetTroque)) return;
    if (host::WheelCollider* collider = WheelCollider()) collider->SetMotorTorque(motorTorque);
}

void Wheel::SetSteerAngle(float steerAngle) {
    if (host::Mathf::Approximately(SteerPercent, 0)) return;
    if (host::WheelCollider* collider = WheelCollider()) collider->SetSteerAngle(SteerPercent * steerAngle);
}

void Wheel::SetBrakeTorque(float brakeTorque) {
    currentBrakeTorque_ = MaxBrakeTorque * brakeTorque;
    ForgetAbs();
}

void Wheel::SetHandBrake(bool handBrake) {
    currentBrakeTorque_ = handBrake && HandBrakeWheel ? MaxBrakeTorque : 0;
    ForgetAbs();
}

void Wheel::ReleaseBrake() {
    const host::WheelCollider* collider = WheelCollider();
    // Only the first step of a release still sees the torque that locked the wheel.
    if (collider && collider->BrakeTorque() > 0) absLockTorque_ = collider->BrakeTorque();
    absReleased_ = true;
    currentBrakeTorque_ = 0;
    brakePickUpTorque_ = 0;
}

void Wheel::ReapplyBrake(float brakeTorque) {
    currentBrakeTorque_ = MaxBrakeTorque * brakeTorque;
    // No more than the tyre can hold at its present load, and from most of that at once: easing
    // in from nothing costs metres at every stop, and torque past the grip only locks the wheel.
    const host::WheelCollider* collider = WheelCollider();
    // Cornering takes its share first: the combined slip leaves the forward direction what the
    // sideways slip has not used of the peak.
    const float sideways = host::Mathf::Min(sidewaysSlipNormalized_, 1.0f);
    const float grip = collider && IsGrounded() ? hit_.force * collider->ForwardFriction.Stiffness *
                                                      collider->ForwardFriction.ExtremumValue *
                                                      collider->Radius * std::sqrt(1 - sideways * sideways)
                                                : 0.0f;
    if (grip > 0) {
        currentBrakeTorque_ = host::Mathf::Min(currentBrakeTorque_, AbsGripShare * grip);
        if (!absReleased_) brakePickUpTorque_ = AbsReapplyShare * currentBrakeTorque_;
    }
    if (absLockTorque_ <= 0) return;
    // Easing in from nothing after every release leaves the wheel far under its grip for most of
    // a stop, worse than a locked wheel; the torque that locked it says where the grip ends.
    if (absReleased_) brakePickUpTorque_ = AbsReapplyShare * absLockTorque_;
    absReleased_ = false;
    currentBrakeTorque_ = host::Mathf::Min(currentBrakeTorque_, absLockTorque_);
    absLockTorque_ *= 1 + AbsProbeSpeed * GetTime().FixedDeltaTime();
    if (absLockTorque_ > MaxBrakeTorque) absLockTorque_ = 0;  // grown past anything the brake can give
}

void Wheel::ForgetAbs() {
    absLockTorque_ = 0;
    absReleased_ = false;
    brakePickUpTorque_ = 0;
}

// ---- Derived state ----

float Wheel::RPM() const {
    const host::WheelCollider* collider = WheelCollider();
    return collider ? collider->Rpm() : 0;
}

float Wheel::Radius() const {
    const host::WheelCollider* collider = WheelCollider();
    return collider ? collider->Radius : 0;
}

bool Wheel::IsGrounded() const {
    if (IsDead()) return false;
    const host::WheelCollider* collider = WheelCollider();
    return collider && collider->IsGrounded();
}

bool Wheel::IsSteeringWheel() const {
    return !host::Mathf::Approximately(SteerPercent, 0);
}

float Wheel::CurrentMaxSlip() const {
    return host::Mathf::Max(currentForwardSlip_, currentSidewaysSlip_);
}

bool Wheel::HasForwardSlip() const {
    const host::WheelCollider* collider = WheelCollider();
    return collider && currentForwardSlip_ > collider->ForwardFriction.AsymptoteSlip;
}

bool Wheel::HasSideSlip() const {
    const host::WheelCollider* collider = WheelCollider();
    return collider && currentSidewaysSlip_ > collider->SidewaysFriction.AsymptoteSlip;
}

const GroundConfig* Wheel::DefaultGroundConfig() const {
    return GroundDetection::GetDefaultGroundConfig(GetHost());
}

const GroundConfig* Wheel::CurrentGroundConfig() const {
    if (currentGroundConfigOwned_ && !currentGroundConfigOwner_) return nullptr;
    return currentGroundConfig_;
}

void Wheel::SetCurrentGroundConfig(const GroundConfig* config, host::Component* owner) {
    if (config == CurrentGroundConfig()) return;
    currentGroundConfig_ = config;
    currentGroundConfigOwner_ = owner;
    currentGroundConfigOwned_ = owner != nullptr;
    if (config) groundStiffness_ = config->WheelStiffness;
}

float Wheel::TravelOf(const host::Vector3& localPosition) const {
    const host::WheelCollider* collider = WheelCollider();
    if (!collider) return 0;
    const float top = collider->Center.y;
    return host::Mathf::InverseLerp(top - collider->SuspensionDistance, top, localPosition.y);
}

// ---- Creation ----

void Wheel::Awake() {
    host::Node& node = GetNode();
    vehicle_ = node.GetComponentInParent<VehicleController>();
    if (!vehicle_) {
        GetLog().Error("[Wheel] Parents without CarController");
        GetHost().Destroy(*this);
        return;
    }

    wheelCollider_ = node.GetComponent<host::WheelCollider>();
    if (!wheelCollider_) {
        GetLog().Error("[{0}] Wheel without WheelCollider", node.Name());
        SetEnabled(false);
        return;
    }
    // One setting for every wheel of the body; each wheel repeats it harmlessly.
    wheelCollider_->ConfigureVehicleSubsteps(SubstepSpeedThreshold, SubstepsBelowThreshold,
                                             SubstepsAboveThreshold);

    localPositionOnAwake_ = node.LocalPosition();
    InitDamageObject();

    viewChilds_.clear();
    if (WheelView)
        for (std::size_t i = 0; i < WheelView->ChildCount(); ++i)
            viewChilds_.emplace_back(&WheelView->GetChild(i));

    SetCurrentGroundConfig(DefaultGroundConfig(), DetectorOwner(GetHost()));

    resetSubscription_ = vehicle_->ResetVehicleAction.Subscribe([this] { OnResetVehicle(); });

    wheelCollider_->GetWorldPose(position_, rotation_);
    // A world-space offset here; the physics step keeps it in this node's frame.
    localPosition_ = position_ - node.Position();
    suspensionPos_ = TravelOf(localPosition_);
    prevSuspensionPos_ = suspensionPos_;
}

// ---- Physics step ----

void Wheel::FixedUpdate() {
    host::WheelCollider* collider = WheelCollider();
    if (!collider) return;
    host::Node& node = GetNode();

    collider->GetWorldPose(position_, rotation_);
    localPosition_ = node.InverseTransformPoint(position_);

    float targetTemperature = 0;
    host::WheelHit contact;
    if (collider->GetGroundHit(contact)) {
        hit_ = contact;
        // Each step halves the distance to the new reading.
        currentForwardSlip_ = (currentForwardSlip_ + host::Mathf::Abs(contact.forwardSlip)) * 0.5f;
        currentSidewaysSlip_ = (currentSidewaysSlip_ + host::Mathf::Abs(contact.sidewaysSlip)) * 0.5f;
        hitPoint_ = contact.point;
        forwardSlipNormalized_ = currentForwardSlip_ / collider->ForwardFriction.ExtremumSlip;
        sidewaysSlipNormalized_ = currentSidewaysSlip_ / collider->SidewaysFriction.ExtremumSlip;
        slipNormalized_ = host::Mathf::Max(forwardSlipNormalized_, sidewaysSlipNormalized_);

        IGroundEntity* entity =
            contact.collider ? GroundDetection::GetGroundEntity(contact.collider->GetNode()) : nullptr;
        const GroundConfig* config = entity ? entity->GetGroundConfig(contact.point) : DefaultGroundConfig();
        host::Component* owner = entity ? static_cast<host::Component*>(entity) : DetectorOwner(GetHost());

        if (HasForwardSlip() || HasSideSlip()) targetTemperature = 1;
        SetCurrentGroundConfig(config, owner);

        prevSuspensionPos_ = suspensionPos_;
        suspensionPos_ = TravelOf(localPosition_);
        suspensionPosDiff_ = suspensionPos_ - prevSuspensionPos_;
    } else {
        currentForwardSlip_ = 0;
        currentSidewaysSlip_ = 0;
        forwardSlipNormalized_ = 0;
        sidewaysSlipNormalized_ = 0;
        slipNormalized_ = 0;
        SetCurrentGroundConfig(DefaultGroundConfig(), DetectorOwner(GetHost()));
        suspensionPos_ = 0;
        prevSuspensionPos_ = 0;
        suspensionPosDiff_ = 0;
    }

    const float dt = GetTime().FixedDeltaTime();
    wheelTemperature_ =
        host::Mathf::MoveTowards(wheelTemperature_, targetTemperature, TemperatureChangeSpeed * dt);

    // Lateral grip is full up to the peak forward slip and falls to 30 % at twice the peak.
    collider->ForwardFriction.Stiffness = groundStiffness_;
    collider->SidewaysFriction.Stiffness =
        groundStiffness_ * host::Mathf::Lerp(0.3f, 1, host::Mathf::InverseLerp(2, 1, forwardSlipNormalized_));

    // A rising brake eases in, from the anti-lock pick-up when there is one; releasing is immediate.
    float applied = collider->BrakeTorque();
    if (brakePickUpTorque_ > applied) applied = host::Mathf::Min(brakePickUpTorque_, currentBrakeTorque_);
    brakePickUpTorque_ = 0;
    if (currentBrakeTorque_ > applied)
        collider->SetBrakeTorque(host::Mathf::Lerp(applied, currentBrakeTorque_, brakeSpeed_ * dt));
    else
        collider->SetBrakeTorque(currentBrakeTorque_);

    Wheel* partner = AntiRollWheel.Get();
    VehicleController* vehicle = Vehicle();
    antiRollForce_ = {};
    if (partner && vehicle && vehicle->RB && IsGrounded()) {
        // The more compressed side is pushed up; the partner pushes back in its own step.
        const float partnerTravel = partner->IsGrounded() ? partner->SuspensionPos() : 0;
        antiRollForce_ =
            node.Up() * (vehicle->RB->Mass * AntiRollBar * AntiRollFactor * (suspensionPos_ - partnerTravel));
        vehicle->RB->AddForceAtPosition(antiRollForce_, node.Position());
    }
}

// ---- Visuals ----

void Wheel::LateUpdate() {
    host::WheelCollider* collider = WheelCollider();
    VehicleController* vehicle = Vehicle();
    host::Node* view = WheelView.Get();
    if (!collider || !vehicle || !view || !vehicle->VehicleIsVisible()) return;

    collider->GetWorldPose(position_, rotation_);

    const host::Vector3 v = view->LocalPosition();
    const host::Vector3 p = v + (localPosition_ - v) * ViewFollowShare;
    view->SetLocalPosition(p);

    currentRotateAngle_ += collider->Rpm() * GetTime().DeltaTime() * RotateDegreesPerRpmSecond;

    float camber;
    const Wheel* partner = AntiRollWheel.Get();
    if (!DependentSuspension || !partner) {
        camber = (suspensionPos_ - 0.5f) * MaxSuspensionWheelAngle;
        if (GetNode().LocalPosition().x < 0) camber = -camber;
    } else if (GetNode().LocalPosition().x < partner->GetNode().LocalPosition().x) {
        // A rigid axle tilts as one: both wheels get the same angle.
        camber = MaxSuspensionWheelAngle * (partner->SuspensionPos() - suspensionPos_) * 0.5f;
    } else {
        camber = MaxSuspensionWheelAngle * (suspensionPos_ - partner->SuspensionPos()) * 0.5f;
    }

    const host::Quaternion q = host::Quaternion::AngleAxis(camber, host::Vector3::Forward()) *
                               host::Quaternion::AngleAxis(collider->SteerAngle(), host::Vector3::Up());
    view->SetLocalRotation(q * host::Quaternion::AngleAxis(currentRotateAngle_, host::Vector3::Right()));

    if (host::Node* hub = WheelHub.Get()) {
        hub->SetLocalPosition(p);
        hub->SetLocalRotation(q);
    }
}

// ---- Damage ----

void Wheel::SetDamage(float damage) {
    const float d = GetClampedDamage(damage);
    MoveableDO::SetDamage(d);
    // The bend shows on every hit, also once the wheel is dead.
    if (InitHealth() <= 0) return;
    const host::Quaternion bend =
        host::Quaternion::AngleAxis(MaxVisualDamageAngle * d / InitHealth(), host::Vector3::Up());
    for (const host::Ref<host::Node>& child : viewChilds_)
        if (child) child->SetLocalRotation(child->LocalRotation() * bend);
}

void Wheel::DoDeath() {
    MoveableDO::DoDeath();
    currentForwardSlip_ = 0;
    currentSidewaysSlip_ = 0;
    slipNormalized_ = 0;
    hit_ = {};

    SetEnabled(false);
    host::WheelCollider* collider = WheelCollider();
    if (collider) collider->SetEnabled(false);

    host::Node* view = WheelView.Get();
    if (!view) return;
    // The visual wheel comes off and rolls away on its own.
    view->SetParent(nullptr, true);
    if (auto* meshCollider = view->GetComponentInChildren<host::MeshCollider>(true))
        meshCollider->SetEnabled(true);
    // Built in a batch so the body joins the world with the wheel's mass already set.
    host::Host::AwakeBatch batch(GetHost());
    auto* body = view->AddComponent<host::RigidBody>();
    if (collider) body->Mass = collider->Mass;
}

void Wheel::OnResetVehicle() {
    ForgetAbs();
    currentForwardSlip_ = 0;
    currentSidewaysSlip_ = 0;
    slipNormalized_ = 0;
    SetCurrentGroundConfig(DefaultGroundConfig(), DetectorOwner(GetHost()));
}

void Wheel::HashState(host::StateHasher& hasher) const {
    for (float v : {currentForwardSlip_, currentSidewaysSlip_, slipNormalized_, forwardSlipNormalized_,
                    sidewaysSlipNormalized_, suspensionPos_, prevSuspensionPos_, suspensionPosDiff_,
                    wheelTemperature_, hitPoint_.x, hitPoint_.y, hitPoint_.z, currentRotateAngle_,
                    groundStiffness_, currentBrakeTorque_, absLockTorque_, brakePickUpTorque_})
        hasher.Add(v);
    hasher.Add(absReleased_);
}

}  // namespace Zorvan
