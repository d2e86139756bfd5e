/*
 * Turns the state of a vehicle's wheels and its collision events into particles and skid marks.
 * Set-up finds the vehicle, subscribes to its events and makes one trail slot per wheel. After
 * that, each update emits ground particles and starts, moves or ends the trail in each slot, while
 * the collision callbacks share one timer that limits how often impact effects play. A trail goes
 * from its slot through a timed release into the free queue, from which the next slipping wheel
 * takes it.
 */
#include "feedback/VehicleVFX.h"

#include <algorithm>
#include <cmath>

#include "feedback/SurfaceEmitters.h"
#include "foundation/MaskExtentions.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/physics/Collision.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Clone.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

namespace {
constexpr float Pi = 3.14159265f;
}

bool VehicleVFX::SetUp() {
    random_.Seed(InstanceId() ^ 0x51d3'7a11'c0ffull);
    // The template itself is never drawn; clones made from it are switched on in GetTrail.
    if (TrailRef) TrailRef->GetNode().SetActive(false);
    Vehicle = GetNode().GetComponentInParent<VehicleController>(true);
    if (!Vehicle) {
        GetLog().Error("[{0}] VehicleVFX without VehicleController in parent", GetNode().Name());
        SetEnabled(false);
        return false;
    }
    resetSubscription_ = Vehicle->ResetVehicleAction.Subscribe([this] { ResetAllTrails(); });
    collisionSubscription_ = Vehicle->CollisionAction.Subscribe(
        [this](VehicleController& v, const host::Collision& c) { PlayCollisionParticles(v, c); });
    staySubscription_ = Vehicle->CollisionStayAction.Subscribe(
        [this](VehicleController& v, const host::Collision& c) { CollisionStay(v, c); });
    ParentForEffects = &GetHost().CreateNode("Effects for " + Vehicle->GetNode().Name());
    // Slots match wheels by index and are sized once here, so a wheel at a later index gets no
    // trail.
    activeTrails_.assign(Vehicle->Wheels.size(), nullptr);
    return true;
}

void VehicleVFX::Awake() {
    SetUp();
}

host::TrailRenderer* VehicleVFX::ActiveTrail(const Wheel& wheel) const {
    if (!Vehicle) return nullptr;
    for (std::size_t i = 0; i < Vehicle->Wheels.size() && i < activeTrails_.size(); ++i)
        if (Vehicle->Wheels[i].Get() == &wheel) return activeTrails_[i].Get();
    return nullptr;
}

void VehicleVFX::Update() {
    UpdateWheels();
}

void VehicleVFX::UpdateWheels() {
    if (!Vehicle) return;
    // One draw for the frame: every wheel's particle is scaled alike, so they pulse together.
    const float r = random_.Value();
    for (const host::Ref<Wheel>& ref : Vehicle->Wheels) {
        Wheel* wheel = ref.Get();
        if (!wheel) continue;
        // Slip only selects which particles are emitted, since a rolling wheel still gets the idle
        // ones. A trail needs slip and ground contact, and passing false is what ends it.
        // Visibility gates the particles but not the trails.
        const bool hasSlip = wheel->HasForwardSlip() || wheel->HasSideSlip();
        if (!wheel->IsDead() && wheel->CurrentGroundConfig() && Vehicle->VehicleIsVisible())
            EmitWheelParticle(*wheel, r);
        UpdateTrail(*wheel, hasSlip && !wheel->IsDead() && !wheel->StopEmitFX() && wheel->IsGrounded());
    }
}

void VehicleVFX::EmitWheelParticle(Wheel& wheel, float r) {
    const GroundConfig& ground = *wheel.CurrentGroundConfig();
    const bool hasSlip = wheel.HasForwardSlip() || wheel.HasSideSlip();
    host::ParticleEmitter* emitter = GetHost().Statics<SurfaceEmitters>().Get(
        GetHost(), hasSlip ? ground.SlipParticles : ground.IdleParticles);
    if (!emitter) return;
    const float tf = ground.TemperatureDependent ? wheel.WheelTemperature() : 1.f;
    float sf = 1;
    if (ground.SpeedDependent) {
        // RPM times 2 Pi / 60 is the angular speed, shortened to Pi / 30. A radius of 0.3 at 500
        // RPM gives about 15.7, hence a factor of 0.52. Taking the larger speed lets a wheel
        // spinning on a standing car still throw particles.
        const float rimSpeed = wheel.Radius() * Pi * wheel.RPM() / 30;
        sf = std::clamp(std::max(Vehicle->CurrentSpeed, rimSpeed) / 30, 0.f, 1.f);
    }
    const float k = r * tf * sf;
    const host::WheelHit& hit = wheel.Hit();
    const host::Vector3 centre = wheel.GetNode().Position();
    host::EmitParams p;
    // Directly below or above the wheel centre, at the height of the ground contact.
    p.position = {centre.x, hit.point.y, centre.z};
    p.velocity = (Vehicle->RB ? Vehicle->RB->Velocity() : host::Vector3{}) +
                 hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip;
    // The authored sizes and lifetimes are constants here: the upper value is the one that counts.
    p.startSize = std::max(1.f, k * emitter->StartSizeMax);
    p.startLifetime = k * emitter->StartLifetimeMax;
    p.startColor = emitter->StartColor;
    emitter->Emit(p);
}

void VehicleVFX::UpdateTrail(Wheel& wheel, bool hasSlip) {
    if (!Vehicle) return;
    std::size_t index = 0;
    while (index < Vehicle->Wheels.size() && Vehicle->Wheels[index].Get() != &wheel)
        ++index;
    if (index >= activeTrails_.size()) return;
    host::Ref<host::TrailRenderer>& slot = activeTrails_[index];
    host::Node* view = wheel.WheelView ? wheel.WheelView.Get() : &wheel.GetNode();
    // With a radius of 0.35 the anchor lies 0.30 below the view. The up direction comes from the
    // wheel node, so a rotating view does not swing it around.
    const host::Vector3 anchor =
        view->Position() + wheel.GetNode().Up() * (OffsetHitHeightForTrail - wheel.Radius());
    if (hasSlip) {
        if (!slot) {
            host::TrailRenderer* trail = GetTrail(anchor);
            // The slot stays empty, so the next slipping frame tries again.
            if (!trail) return;
            trail->GetNode().SetParent(&wheel.GetNode());
            slot = trail;
        } else {
            slot->GetNode().SetPosition(anchor);
        }
    } else if (slot) {
        SetTrailAsFree(*slot);
        // The slot must let go at once: the old mark is now fading, and a new slip has to start
        // another one instead of dragging it along.
        slot = nullptr;
    }
}

host::TrailRenderer* VehicleVFX::GetTrail(const host::Vector3& startPos) {
    host::TrailRenderer* trail = nullptr;
    // The oldest free trail is reused first; entries whose trail no longer exists are dropped on
    // the way.
    while (!trail && !freeTrails_.empty()) {
        trail = freeTrails_.front().Get();
        freeTrails_.pop_front();
    }
    if (!trail) {
        if (!TrailRef) return nullptr;
        trail = host::Clone(*TrailRef, ParentForEffects.Get());
        if (!trail) return nullptr;
        ++trailCount_;
    }
    trail->GetNode().SetPosition(startPos);
    trail->GetNode().SetActive(true);
    // Clearing after the move keeps a reused trail from drawing a streak from its previous place
    // to the new one.
    trail->Clear();
    return trail;
}

void VehicleVFX::SetTrailAsFree(host::TrailRenderer& trail) {
    StartRoutine(Release(&trail));
}

host::Routine VehicleVFX::Release(host::Ref<host::TrailRenderer> trail) {
    if (!trail) co_return;
    // Leaving the wheel before the wait keeps the mark on the road while the car drives on. The
    // trail joins the free queue only after its fade time, so it cannot be handed out while still
    // visible, and it is checked again because it may have been destroyed meanwhile.
    trail->GetNode().SetParent(ParentForEffects.Get());
    co_await host::WaitSeconds(trail->Time);
    if (!trail) co_return;
    trail->Clear();
    trail->GetNode().SetActive(false);
    freeTrails_.push_back(trail);
}

// Emptying the slots makes a wheel that still slips after the reset begin a new trail, with no
// line drawn from the old position.
void VehicleVFX::ResetAllTrails() {
    for (host::Ref<host::TrailRenderer>& slot : activeTrails_)
        if (slot) {
            SetTrailAsFree(*slot);
            slot = nullptr;
        }
}

void VehicleVFX::PlayCollisionParticles(VehicleController& vehicle, const host::Collision& collision) {
    if (!vehicle.VehicleIsVisible() || collision.contacts.empty()) return;
    const float now = GetTime().Now();
    if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
    // Stamped before the effect is looked up, so a collision without a matching effect also starts
    // the waiting time. Invisible or contactless collisions return earlier and leave it alone.
    LastCollisionTime = now;
    const host::Vector3 v = collision.relativeVelocity;
    const float speed = v.Magnitude();
    // Only the speed along the first contact's normal counts: velocity (6, -8, 0) against normal
    // (0, 1, 0) gives 8, not 10, so a glancing scrape rates as weak. The test avoids dividing by
    // zero.
    const float impact = speed > 0 ? speed * std::abs(host::Dot(v / speed, collision.contacts[0].normal)) : 0;
    host::ParticleEmitter* emitter = GetParticlesForCollision(collision.layer, impact);
    if (!emitter) return;
    for (const host::ContactPoint& contact : collision.contacts) {
        emitter->GetNode().SetPosition(contact.point);
        emitter->Play(true);
    }
}

void VehicleVFX::CollisionStay(VehicleController& vehicle, const host::Collision& collision) {
    if (vehicle.CurrentSpeed < 1) return;
    // 25 is 5 squared: bodies moving together at speeds differing by 2 give 4 and stay quiet,
    // while a difference of 6 gives 36 and plays. Contact with something that has no rigid body
    // skips this test.
    if (collision.rigidBody && vehicle.RB &&
        (collision.rigidBody->Velocity() - vehicle.RB->Velocity()).SqrMagnitude() <= 25)
        return;
    PlayCollisionParticles(vehicle, collision);
}

// The first matching row wins, so list order matters. The upper bound is exclusive, which lets
// rows 0..5 and 5..10 meet without both claiming 5. A matching row with no particles gives none
// rather than the default.
host::ParticleEmitter* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) const {
    for (const CollissionParticles& row : CollisionParticlesList)
        if (MaskExtentions::LayerInMask(row.CollisionLayer, layer) &&
            row.MinMagnitudeCollision <= collisionMagnitude && collisionMagnitude < row.MaxMagnitudeCollision)
            return row.Particles.Get();
    return DefaultCollisionParticles.Get();
}

}  // namespace Zorvan
