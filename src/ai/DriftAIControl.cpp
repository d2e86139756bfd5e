/*
 * Turns progress along a route into steering, pedal and handbrake in each physics step, for a car
 * meant to slide through bends. FixedUpdate lets the base advance the progress and the speed
 * limit, then hands over to ReverseStep or runs ForwardStep followed by UpdateMainHit. Those two
 * share AheadRB and DistanceToAheadRB, so the pedal acts on a ray cast in an earlier step. Start
 * has to run first, since it fills the settings and the ray's start distance.
 */
#include "ai/DriftAIControl.h"

#include <algorithm>
#include <limits>

#include "ai/DriftAIConfigAsset.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/PhysicsWorld.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

namespace {
constexpr float SlideAngle = 15;        // deg of body slip from which the car already slides
constexpr float WantsSlower = -0.1f;    // pedal below which a sharp bend pulls the handbrake
constexpr float DriftRayMargin = 0.5f;  // m beyond the car's half size
}  // namespace

void DriftAIControl::Start() {
    PositioningAIControl::Start();
    if (!Enabled()) return;
    // Same lookup order as the base's Start, own asset before the route's, so the base and the
    // drift settings come from one asset. An asset of another type yields the default drift
    // settings.
    const GameBalance::BaseAIConfigAsset* asset = AIConfigAsset.Get(GetHost());
    if (!asset && AIPath) asset = AIPath->AIConfigAsset.Get(GetHost());
    const auto* drift = dynamic_cast<const GameBalance::DriftAIConfigAsset*>(asset);
    DriftAIConfig = drift ? drift->DriftAIConfig : Zorvan::DriftAIConfig{};
    const host::Vector3 s = Car->Bounds.Size();
    StartPointDistance = std::max({s.x, s.y, s.z}) * 0.5f + DriftRayMargin;
}

float DriftAIControl::AngleTo(const host::Vector3& world) const {
    host::Vector3 local = GetNode().InverseTransformPoint(world);
    local.y = 0;
    return host::SignedAngle(host::Vector3::Forward(), local, host::Vector3::Up());
}

void DriftAIControl::FixedUpdate() {
    if (!Car) return;
    if (Finished()) {
        SetHandBrake(true);
        SetHorizontal(0);
        SetVertical(0);
        return;
    }
    PositioningAIControl::FixedUpdate();
    // Progress is still tracked while reversing but no ray is cast, so the first forward step
    // afterwards acts on the reading from before.
    if (Reverse) {
        ReverseStep(*this);
        return;
    }
    ForwardStep();
    UpdateMainHit();
}

void DriftAIControl::ForwardStep() {
    Zorvan::AIPath* path = AIPath.Get();
    if (!path) return;
    const float v = Car->CurrentSpeed;
    const float p = ProgressDistance();
    targetPoint_ = path->GetRoutePoint(p + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    turnPredictionPoint_ =
        path->GetRoutePoint(p + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);
    targetPointResult_ = (targetPoint_.Position + turnPredictionPoint_.Position) * 0.5f;

    const float b = AngleTo(targetPointResult_);
    const float a = host::Mathf::Abs(b);
    const float look = LookAngleSppedFactor();
    // A bearing of 0 gives k = 1 and MaxSpeed, a bearing equal to look gives 0 and MinSpeed; with
    // look 40, a bearing of 10 gives 0.75.
    const float k = host::Mathf::Clamp01(host::Mathf::Abs(1 - a / look));
    float o = host::Mathf::Clamp(MinSpeed() + k * (MaxSpeed() - MinSpeed()), MinSpeed(), MaxSpeed());
    if (AheadRB) {
        // Blends towards the other car's speed as the gap closes: own 20, ahead 10, gap 6 of 15 m
        // gives 14. The Min keeps a faster car ahead from raising the speed.
        const float u = AheadRB->Velocity().Magnitude();
        o = host::Mathf::Min(o, host::Mathf::Lerp(u, o, DistanceToAheadRB / ObstacleHitDistance()));
    }
    const float target = host::Mathf::Min(o, SpeedLimit);
    // Standing still with nowhere to go: no pedal rather than a ratio of zeros.
    const float m = v > 0 ? target / v - 1 : (target > 0 ? 1.0f : 0.0f);
    float command = 0;
    // In a sharp bend, before the slide has begun, the brake half of the pedal is cut off. At 20
    // m/s with a target of 15, m is -0.25: pedal 0, handbrake on. With a target of 19 it is -0.05
    // and the car just coasts.
    if (a > look && Car->VelocityAngle < SlideAngle) {
        SetHandBrake(m < WantsSlower);
        command = host::Mathf::Clamp01(m);
    } else {
        SetHandBrake(false);
        command = host::Mathf::Clamp(m, -1.0f, 1.0f);
    }
    SetVertical(command);

    const float maxSteer = Car->Steer.MaxSteerAngle;
    SetHorizontal(maxSteer != 0 ? host::Mathf::Clamp(b / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f)
                                : 0);
    CheckStuck(*this, -1);
}

void DriftAIControl::UpdateMainHit() {
    const float now = GetTime().Now();
    if (now - LastMainHitTime < HitDellayTime()) return;
    // Between casts the last reading stays in force; it is dropped only when a new cast is due.
    AheadRB = nullptr;
    LastMainHitTime = now;
    DistanceToAheadRB = std::numeric_limits<float>::max();
    const host::Node& node = GetNode();
    const host::RigidBody* body = Car->RB.Get();
    const host::Vector3 velocity = body ? body->Velocity() : host::Vector3{};
    const host::Vector3 m = (node.Forward() + velocity.Normalized()) * 0.5f;
    MainHit = host::RaycastHit{};
    host::PhysicsWorld* world = GetHost().Service<host::PhysicsWorld>();
    // Sliding exactly backwards leaves no direction to look in.
    if (!world || m.SqrMagnitude() == 0) return;
    const host::Vector3 origin = node.TransformPoint({0, HitPointHeight(), 0}) + m * StartPointDistance;
    // Standing still the ray starts inside the car's own body, which is no car ahead.
    host::RaycastHit hit;
    if (world->Raycast(origin, m, ObstacleHitDistance(), ObstacleHitMask(), hit, body)) {
        MainHit = hit;
        DistanceToAheadRB = hit.distance;
        // A hit on something without a rigid body leaves this null, and ForwardStep then ignores
        // the distance.
        AheadRB = hit.rigidBody.Get();
    }
}

void DriftAIControl::HashState(host::StateHasher& hasher) const {
    PositioningAIControl::HashState(hasher);
    StuckRecovery::HashState(hasher);
    hasher.Add(DistanceToAheadRB);
    hasher.Add(LastMainHitTime);
}

}  // namespace Zorvan
