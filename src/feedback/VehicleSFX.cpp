#include "feedback/VehicleSFX.h"

#include <algorithm>
#include <cmath>

#include "foundation/MaskExtentions.h"
#include "ground/GroundConfig.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/Collision.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/StateHash.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

namespace {

using host::Mathf::Clamp01;
using host::Mathf::Lerp;

constexpr float SpeedForFullWheelSound = 30;  // m/s
constexpr float SkidSlip = 0.9f;
constexpr float WheelFadeRate = 10;     // per second
constexpr float ThumpQuietTime = 0.5f;  // s after the scene loads
constexpr float MaxImpactDivider = 40;
constexpr float MinRubbingSpeed = 1;      // m/s
constexpr float SameMotionSqrSpeed = 25;  // (m/s)², two bodies moving together

// New voices take the template's way of playing: a surface or scrape voice that did not loop
// would stop at the end of its clip and start again a frame later with a click.
void CopyPlayback(const host::AudioSource& from, host::AudioSource& to) {
    to.PlayOnAwake = from.PlayOnAwake;
    to.SpatialBlend = from.SpatialBlend;
    to.Loop = from.Loop;
    to.MinDistance = from.MinDistance;
    to.MaxDistance = from.MaxDistance;
    to.RolloffMode = from.RolloffMode;
    to.DopplerLevel = from.DopplerLevel;
}

}  // namespace

void VehicleSFX::Start() {
    host::Host& h = GetHost();
    Vehicle = GetNode().GetComponentInParent<VehicleController>(true);
    if (!Vehicle) {
        GetLog().Error("[{0}] VehicleSFX without VehicleController in parent", GetNode().Name());
        SetEnabled(false);
        return;
    }
    started_ = true;
    collision_ = Vehicle->CollisionAction.Subscribe(
        [this](VehicleController& v, const host::Collision& c) { PlayCollisionSound(v, c); });
    collisionStay_ = Vehicle->CollisionStayAction.Subscribe(
        [this](VehicleController& v, const host::Collision& c) { PlayCollisionStayAction(v, c); });

    lowClip_ = LowSuspensionClip.Shared(h);
    mediumClip_ = MediumSuspensionClip.Shared(h);
    highClip_ = HighSuspensionClip.Shared(h);
    defaultCollisionClip_ = DefaultCollisionClip.Shared(h);
    defaultFrictionClip_ = DefaultFrictionClip.Shared(h);
    collisionRows_ = Resolve(CollisionEvents);
    frictionRows_ = Resolve(FrictionEvents);

    if (WheelsEffectSourceRef) WheelsEffectSourceRef->Volume = 0;
    if (FrictionEffectSourceRef) {
        FrictionEffectSourceRef->Volume = 0;
        FrictionSounds.push_back({FrictionEffectSourceRef->Clip(), FrictionEffectSourceRef, GetTime().Now()});
        FrictionEffectSourceRef->Stop();
    }
}

std::vector<VehicleSFX::Resolved> VehicleSFX::Resolve(const std::vector<ColissionEvent>& events) const {
    std::vector<Resolved> rows;
    rows.reserve(events.size());
    for (const ColissionEvent& e : events)
        rows.push_back({e.AudioClip.Shared(GetHost()), e.CollisionMask, e.MinMagnitudeCollision,
                        e.MaxMagnitudeCollision});
    return rows;
}

void VehicleSFX::Update() {
    if (!Vehicle) return;
    UpdateWheels();
    UpdateFrictions();
    UpdateSuspension();
}

void VehicleSFX::FixedUpdate() {
    if (Vehicle && Vehicle->RB) stepVelocity_ = Vehicle->RB->Velocity();
}

void VehicleSFX::OnDestroy() {
    for (WheelSoundData& w : WheelSounds)
        if (w.Source) w.Source->Stop();
    for (FrictionSoundData& f : FrictionSounds)
        if (f.Source) f.Source->Stop();
}

void VehicleSFX::SetPlaying(host::AudioSource& source, bool on) const {
    if (on && !source.IsPlaying())
        source.Play();
    else if (!on && source.IsPlaying())
        source.Stop();
}

WheelSoundData* VehicleSFX::WheelSoundFor(const GroundConfig& config) {
    for (WheelSoundData& w : WheelSounds)
        if (w.Config == &config) return &w;
    if (!WheelsEffectSourceRef) return nullptr;
    auto* source = WheelsEffectSourceRef->GetNode().AddComponent<host::AudioSource>();
    CopyPlayback(*WheelsEffectSourceRef, *source);
    WheelSoundData data;
    data.Config = &config;
    data.IdleClip = config.IdleAudioClip.Shared(GetHost());
    data.SlipClip = config.SlipAudioClip.Shared(GetHost());
    data.Source = source;
    source->SetClip(data.IdleClip);
    source->Stop();
    source->Volume = 0;
    WheelSounds.push_back(std::move(data));
    return &WheelSounds.back();
}

void VehicleSFX::UpdateWheels() {
    for (const host::Ref<Wheel>& ref : Vehicle->Wheels) {
        const Wheel* wheel = ref.Get();
        if (!wheel || wheel->IsDead()) continue;
        // A wheel that knows no surface yet has nothing to sound like.
        const GroundConfig* config = wheel->CurrentGroundConfig();
        if (!config) continue;
        WheelSoundData* data = WheelSoundFor(*config);
        if (!data) continue;
        ++data->WheelsCount;
        data->Slip = std::max(data->Slip, wheel->SlipNormalized());
    }
    const float speedFactor = Clamp01(Vehicle->CurrentSpeed / SpeedForFullWheelSound);
    const float dt = GetTime().DeltaTime();
    for (WheelSoundData& data : WheelSounds) {
        host::AudioSource* source = data.Source.Get();
        if (!source) continue;
        const bool skid = data.Slip >= SkidSlip;
        const std::shared_ptr<host::AudioClip>& clip = skid ? data.SlipClip : data.IdleClip;
        float target = skid ? Clamp01(data.Slip - 0.5f) : speedFactor;
        if (clip && clip != source->Clip()) source->SetClip(clip);
        if (speedFactor == 0 || data.WheelsCount == 0 || !clip) target = 0;
        source->Volume = Lerp(source->Volume, target, dt * WheelFadeRate);
        source->Pitch = Lerp(0.7f, 1.2f, source->Volume);
        data.Slip = 0;
        data.WheelsCount = 0;
        SetPlaying(*source, !host::Mathf::Approximately(source->Volume, 0));
    }
}

void VehicleSFX::UpdateFrictions() {
    const float speedFactor = Clamp01(Vehicle->CurrentSpeed / SpeedForFullWheelSound);
    const float now = GetTime().Now();
    for (FrictionSoundData& f : FrictionSounds) {
        host::AudioSource* source = f.Source.Get();
        if (!source || !source->IsPlaying()) continue;
        const float elapsed = now - f.LastFrictionTime;
        if (elapsed > PlayFrictionTime) {
            source->Pitch = 0;
            source->Volume = 0;
            source->Stop();
        } else {
            source->Pitch = Lerp(0.4f, 1.2f, speedFactor);
            source->Volume = speedFactor * (1 - elapsed / PlayFrictionTime);
        }
    }
}

float VehicleSFX::LastPlaySoundTime(const host::AudioClip* clip) const {
    for (const Played& p : lastPlaySoundTime_)
        if (p.clip == clip) return p.time;
    return -1;
}

void VehicleSFX::UpdateSuspension() {
    const float sinceLoad = GetTime().TimeSinceLevelLoad();
    if (sinceLoad < ThumpQuietTime || (!lowClip_ && !mediumClip_ && !highClip_)) return;
    const Wheel* jolted = nullptr;
    for (const host::Ref<Wheel>& ref : Vehicle->Wheels)
        if (const Wheel* w = ref.Get();
            w && (!jolted || w->SuspensionPosDiff() > jolted->SuspensionPosDiff()))
            jolted = w;
    if (!jolted) return;
    const host::WheelCollider* collider = jolted->WheelCollider();
    const float travel = collider ? collider->SuspensionDistance : 0.0f;
    const float jolt = jolted->SuspensionPosDiff() * travel * 10;
    const std::shared_ptr<host::AudioClip>* clip = nullptr;
    if (jolt >= HighSuspensionForce && highClip_)
        clip = &highClip_;
    else if (jolt >= MediumSuspensionForce && mediumClip_)
        clip = &mediumClip_;
    else if (jolt >= LowSuspensionForce && lowClip_)
        clip = &lowClip_;
    if (!clip) return;
    const float last = LastPlaySoundTime(clip->get());
    if (last >= 0 && !(sinceLoad - last > MinTimeBetweenSuspensionSounds)) return;
    PlayOneShot(*clip, Clamp01(jolt + 0.4f));
    for (Played& p : lastPlaySoundTime_)
        if (p.clip == clip->get()) {
            p.time = sinceLoad;
            return;
        }
    lastPlaySoundTime_.push_back({clip->get(), sinceLoad});
}

void VehicleSFX::PlayOneShot(const std::shared_ptr<host::AudioClip>& clip, float volumeScale) {
    if (clip && OtherEffectsSource) OtherEffectsSource->PlayOneShot(clip, volumeScale);
}

void VehicleSFX::PlayCollisionSound(VehicleController& vehicle, const host::Collision& collision) {
    if (!IsActiveAndEnabled() || !vehicle.VehicleIsVisible()) return;
    const float now = GetTime().Now();
    if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
    LastCollisionTime = now;
    float impact = collision.relativeVelocity.Magnitude();
    if (const host::RigidBody* other = collision.rigidBody.Get(); other && vehicle.RB) {
        impact = (vehicle.RB->Velocity() - other->Velocity()).Magnitude();
    } else if (!collision.contacts.empty()) {
        // Continuous collision slows a fast body to what just reaches the wall before the contact
        // is made, so the contact's own speed says little: the speed the body came in with does.
        impact = std::max(impact, -host::Dot(stepVelocity_, collision.contacts.front().normal));
    }
    float divider = DefaultMagnitudeDivider;
    const auto clip = GetClipForCollision(collision.layer, impact, divider);
    PlayOneShot(clip, Clamp01(impact / std::clamp(divider, 0.0f, MaxImpactDivider)));
}

void VehicleSFX::PlayCollisionStayAction(VehicleController& vehicle, const host::Collision& collision) {
    if (!IsActiveAndEnabled() || vehicle.CurrentSpeed < MinRubbingSpeed) return;
    if (const host::RigidBody* other = collision.rigidBody.Get(); other && vehicle.RB)
        if ((other->Velocity() - vehicle.RB->Velocity()).SqrMagnitude() <= SameMotionSqrSpeed) return;
    PlayFrictionSound(collision, collision.relativeVelocity.Magnitude());
}

void VehicleSFX::PlayFrictionSound(const host::Collision& collision, float magnitude) {
    if (!Vehicle || Vehicle->CurrentSpeed < MinRubbingSpeed) return;
    auto clip = GetClipForFriction(collision.layer, magnitude);
    CurrentFrictionClip = clip;
    FrictionSoundData* data = nullptr;
    for (FrictionSoundData& f : FrictionSounds)
        if (f.Clip == clip) data = &f;
    if (!data) {
        if (!FrictionEffectSourceRef) return;
        auto* source = FrictionEffectSourceRef->GetNode().AddComponent<host::AudioSource>();
        source->Loop = FrictionEffectSourceRef->Loop;
        source->SetClip(clip);
        FrictionSounds.push_back({clip, source, 0});
        data = &FrictionSounds.back();
    }
    host::AudioSource* source = data->Source.Get();
    if (!source) return;
    if (!source->IsPlaying()) source->Play();
    data->LastFrictionTime = GetTime().Now();
}

std::shared_ptr<host::AudioClip> VehicleSFX::Table(const std::vector<Resolved>& rows, int layer,
                                                   float magnitude, const Resolved** row) {
    for (const Resolved& r : rows)
        if (MaskExtentions::LayerInMask(r.mask, layer) && r.min <= magnitude && magnitude < r.max) {
            *row = &r;
            return r.clip;
        }
    *row = nullptr;
    return nullptr;
}

std::shared_ptr<host::AudioClip> VehicleSFX::GetClipForCollision(int layer, float collisionMagnitude,
                                                                 float& magnitudeDivider) const {
    const Resolved* row = nullptr;
    auto clip = Table(collisionRows_, layer, collisionMagnitude, &row);
    if (!row) {
        magnitudeDivider = DefaultMagnitudeDivider;
        return defaultCollisionClip_;
    }
    magnitudeDivider = std::isinf(row->max) ? DefaultMagnitudeDivider : row->max;
    return clip;
}

std::shared_ptr<host::AudioClip> VehicleSFX::GetClipForFriction(int layer, float collisionMagnitude) const {
    const Resolved* row = nullptr;
    auto clip = Table(frictionRows_, layer, collisionMagnitude, &row);
    return row ? clip : defaultFrictionClip_;
}

void VehicleSFX::HashState(host::StateHasher& hasher) const {
    hasher.Add(LastCollisionTime);
    hasher.Add(static_cast<std::int64_t>(WheelSounds.size()));
    hasher.Add(static_cast<std::int64_t>(FrictionSounds.size()));
    for (const FrictionSoundData& f : FrictionSounds)
        hasher.Add(f.LastFrictionTime);
}

}  // namespace Zorvan
