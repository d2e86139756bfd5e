/*
 * Holds a car parked until its target is noticed, then steers and paces it towards where the
 * target is heading. FixedUpdate runs ForwardStep before SightCheck, so a target noticed in one
 * step is chased from the next. InPursuit links the two: SightCheck sets it, nothing here clears
 * it, and once it is set the sight checks stop.
 */
#include "ai/PursuitAIControl.h"

#include <algorithm>

#include "ai/PursuitAIConfigAsset.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/PhysicsWorld.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

namespace {
constexpr float SightRayMargin = 0.1f;  // m beyond the car's half size
}  // namespace

void PursuitAIControl::Start() {
    BaseAIControl::Start();
    if (!Enabled() || !Car) return;
    // Only the driver's own asset is asked, as there is no route to fall back on. A missing asset
    // or one of another type gives the default pursuit settings.
    const auto* pursuit =
        dynamic_cast<const GameBalance::PursuitAIConfigAsset*>(AIConfigAsset.Get(GetHost()));
    PursuitAIConfig = pursuit ? pursuit->PursuitAIConfig : Zorvan::PursuitAIConfig{};
    VisibilityAreaIgnoreObstacleSqr = VisibilityAreaIgnoreObstacle() * VisibilityAreaIgnoreObstacle();
    const host::Vector3 s = Car->Bounds.Size();
    StartHitPointDistance = std::max({s.x, s.y, s.z}) * 0.5f + SightRayMargin;
    // Without a target there is nothing to notice: the car stays parked.
    if (!TargetRB) GetLog().Error("[{0}] PursuitAIControl without TargetRB", GetNode().Name());
}

float PursuitAIControl::AngleTo(const host::Vector3& world) const {
    host::Vector3 local = GetNode().InverseTransformPoint(world);
    // Height is dropped so that a target uphill or downhill does not distort the bearing.
    local.y = 0;
    return host::SignedAngle(host::Vector3::Forward(), local, host::Vector3::Up());
}

void PursuitAIControl::Park() {
    SetHorizontal(0);
    SetVertical(0);
    SetHandBrake(true);
}

void PursuitAIControl::FixedUpdate() {
    if (!Car) return;
    if (Reverse) {
        ReverseStep(*this);
        return;
    }
    ForwardStep();
    SightCheck();
}

void PursuitAIControl::ForwardStep() {
    const host::RigidBody* target = TargetRB.Get();
    if (!InPursuit || !target) {
        Park();
        return;
    }
    SetHandBrake(false);
    const host::Vector3 p = target->Position();
    const host::Vector3 velocity = target->Velocity();
    // The two settings are added and act as seconds of the target's travel: at 20 m/s a sum of 0.5
    // aims 10 m ahead of it. For a standing target both points fall on its position.
    TargetPoint = p + velocity * (OffsetToTargetPoint() + SpeedFactorToTargetPoint());
    TurnPredictionPoint = p + velocity * (OffsetTurnPrediction() + SpeedFactorToTurnPrediction());

    const float a = host::Mathf::Abs(AngleTo(TurnPredictionPoint));
    const float look = LookAngleSppedFactor();
    const float k = host::Mathf::Clamp01(host::Mathf::Abs(1 - a / look));
    float o = host::Mathf::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
    // An aim point behind the car forces MinSpeed, whatever speed the bearing of the prediction
    // point gave.
    if (GetNode().InverseTransformPoint(TargetPoint).z < 0) o = MinSpeed();
    const float v = Car->CurrentSpeed;
    // Standing still with nowhere to go: no pedal rather than a ratio of zeros.
    SetVertical(v > 0 ? host::Mathf::Clamp(o / v - 1, -1.0f, 1.0f) : (o > 0 ? 1.0f : 0.0f));

    const float b = AngleTo(TargetPoint);
    const float maxSteer = Car->Steer.MaxSteerAngle;
    SetHorizontal(maxSteer != 0 ? host::Mathf::Clamp(b / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f)
                                : 0);
    CheckStuck(*this, -Vertical());
}

void PursuitAIControl::SightCheck() {
    const host::RigidBody* target = TargetRB.Get();
    if (InPursuit || !target) return;
    const host::Vector3 at = GetNode().Position();
    const host::Vector3 toTarget = target->Position() - at;
    // Tested in every step, ahead of the timer, so a close target is noticed without waiting for
    // the next ray. Both sides are squared: 30 m is compared as 900.
    if (toTarget.SqrMagnitude() <= VisibilityAreaIgnoreObstacleSqr) {
        InPursuit = true;
        return;
    }
    const float now = GetTime().Now();
    // LastHitTime starts at 0, so with the default 5 s no ray is cast before game time 5.
    if (now - LastHitTime < HitDellayTime()) return;
    LastHitTime = now;
    const host::Vector3 d = toTarget.Normalized();
    const host::Vector3 origin = at + d * StartHitPointDistance + host::Vector3{0, HitPointHeight(), 0};
    Hit = host::RaycastHit{};
    host::PhysicsWorld* world = GetHost().Service<host::PhysicsWorld>();
    // The ray may start inside the chaser's own body, which never hides the target.
    if (world) world->Raycast(origin, d, VisibilityArea(), ObstacleHitMask(), Hit, Car->RB.Get());
    // The target must be in the front half of the car's surroundings and be the first thing the
    // ray meets. With no hit or no physics world the body is null and cannot equal the target,
    // which was checked above. A target on a layer outside the mask is never seen this way.
    InPursuit = host::Dot(d, GetNode().Forward()) > 0 && Hit.rigidBody.Get() == target;
}

void PursuitAIControl::HashState(host::StateHasher& hasher) const {
    BaseAIControl::HashState(hasher);
    StuckRecovery::HashState(hasher);
    hasher.Add(InPursuit);
    hasher.Add(LastHitTime);
}

}  // namespace Zorvan
