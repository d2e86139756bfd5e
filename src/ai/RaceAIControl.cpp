/*
 * Drives a route in traffic: it slows behind a car ahead and shifts sideways within the route's
 * overtaking zone to get round it. FixedUpdate advances the progress, then ForwardStep sets pedal
 * and steering from the stored ray hits, and the two update methods refresh those hits on separate
 * timers. Decisions therefore rest on readings from earlier steps. Start places the ray origins
 * from the car's bounds, so it must run before any cast.
 */
#include "ai/RaceAIControl.h"

#include <limits>

#include "ai/RaceAIConfigAsset.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

namespace {
constexpr float FollowGap = 2;  // m within which a driver takes the blended speed of the car ahead
// m ahead of the nose from which the centre ray's reach and hits are counted; it is cast from the
// nose itself, so a car nearer than this reads as a negative distance instead of not at all.
constexpr float CentreRayLead = 1;
}  // namespace

void RaceAIControl::Start() {
    PositioningAIControl::Start();
    if (!Enabled()) return;
    const GameBalance::BaseAIConfigAsset* asset = AIConfigAsset.Get(GetHost());
    if (!asset && AIPath) asset = AIPath->AIConfigAsset.Get(GetHost());
    const auto* race = dynamic_cast<const GameBalance::RaceAIConfigAsset*>(asset);
    RaceAIConfig = race ? race->RaceAIConfig : Zorvan::RaceAIConfig{};

    const host::Vector3 s = Car->Bounds.Size();
    const host::Vector3 c = Car->Bounds.center;
    const float h = HitPointHeight();
    // A built body's origin sits between its axles, not at the middle of its length, so the
    // nose and tail are taken from the bounds' centre.
    const float nose = c.z + s.z / 2, tail = c.z - s.z / 2;
    // Index 0 is left, 1 right and 2 centre; MainHits uses the same order and ForwardStep relies
    // on it.
    MainHitPoints[0] = {-(s.x / 2 + OffsetForMainHitPoints()), h, nose};
    MainHitPoints[1] = {+(s.x / 2 + OffsetForMainHitPoints()), h, nose};
    // The centre ray starts at the nose, CentreRayLead behind where its reach is counted from:
    // starting there, a car closer than that ahead was inside the ray's start, seen by no ray, and
    // the driver stopped deferring to it and pushed.
    MainHitPoints[2] = {c.x, h, nose};
    AdditionalHitPoints[0] = {-(s.x / 2 + OffsetForAdditionalHitPoints()), h, tail};
    AdditionalHitPoints[1] = {+(s.x / 2 + OffsetForAdditionalHitPoints()), h, tail};
}

host::Vector3 RaceAIControl::MainDirection(int k) const {
    const host::Vector3& o = MainHitPoints[k];
    // Leans a corner ray towards the car's middle: for a 2 m wide car x is 1.7, giving 1.36 m
    // inward over 15 m, about 5 degrees. The centre ray of a body centred on x = 0 points straight
    // ahead.
    return host::Vector3{-o.x * OffsetForMainHitDirections(), 0, ObstacleHitDistance()}.Normalized();
}

float RaceAIControl::AngleTo(const host::Vector3& world) const {
    host::Vector3 local = GetNode().InverseTransformPoint(world);
    local.y = 0;
    return host::SignedAngle(host::Vector3::Forward(), local, host::Vector3::Up());
}

void RaceAIControl::FixedUpdate() {
    if (!Car) return;
    // Written in every step, so a car still racing has its handbrake released here before the
    // driving code runs.
    SetHandBrake(Finished());
    if (Finished()) {
        SetHorizontal(0);
        SetVertical(0);
        return;
    }
    PositioningAIControl::FixedUpdate();
    if (Reverse) {
        ReverseStep(*this);
        return;
    }
    ForwardStep();
    UpdateMainHits();
    UpdateAdditionalHits();
}

void RaceAIControl::ForwardStep() {
    Zorvan::AIPath* path = AIPath.Get();
    if (!path) return;
    const float v = Car->CurrentSpeed;
    const float p = ProgressDistance();
    targetPoint_ = path->GetRoutePoint(p + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
    turnPredictionPoint_ =
        path->GetRoutePoint(p + OffsetTurnPrediction() + SpeedFactorToTurnPrediction() * v);

    const float a = host::Mathf::Abs(AngleTo(turnPredictionPoint_.Position));
    const float look = LookAngleSppedFactor();
    // A look angle of zero or less would make the ratio meaningless, so it counts as a clear road.
    const float k = look > 0 ? host::Mathf::Clamp01(host::Mathf::Abs(1 - a / look)) : 1;
    // The span runs up to the route's limit: MinSpeed 5, limit 25 and k 0.75 give 20. If the limit
    // lies below MinSpeed, the clamp lifts the result to MinSpeed and the later Min with
    // SpeedLimit brings it down again.
    float o = host::Mathf::Clamp(MinSpeed() + k * (SpeedLimit - MinSpeed()), MinSpeed(), MaxSpeed());
    if (AheadRB) {
        const float u = AheadRB->Velocity().Magnitude();
        // Own speed 20 behind a car doing 10, with aggressiveness 0.5, gives m = 15. At 9.5 m, far
        // is 0.5 and the result 17.5; at 2 m or less, negative distances included, it is the full
        // 15.
        const float m = host::Mathf::Lerp(u, o, Aggressiveness());
        const float far = host::Mathf::Clamp01((DistanceToAheadCollider - FollowGap) / ObstacleHitDistance());
        o = host::Mathf::Min(o, host::Mathf::Lerp(m, o, far));
    }
    const float target = host::Mathf::Min(SpeedLimit, o);
    // Standing still with nowhere to go: no pedal rather than a ratio of zeros.
    SetVertical(v > 0 ? host::Mathf::Clamp(target / v - 1, -1.0f, 1.0f) : (target > 0 ? 1.0f : 0.0f));

    // Offsets are positive to the right, while both zone widths are measured outwards, so the
    // allowed range is -left to right.
    const float c = currentHorizontalOffset_;
    const float left = targetPoint_.OvertakeZoneLeft;
    const float right = targetPoint_.OvertakeZoneRight;
    const bool hitLeft = MainHits[0].collider;
    const bool hitRight = MainHits[1].collider;
    const bool hitCentre = MainHits[2].collider;
    float g = c;
    // With both corners blocked the shift goes away from the nearer hit, or to a side drawn at
    // random when OffsetToTargetPoint() is 0.
    if (hitLeft && hitRight) {
        if (OffsetToTargetPoint() != 0)
            g = MainHits[0].distance < MainHits[1].distance ? right : -left;
        else
            g = GetHost().GetRandom().Value() < 0.5f ? right : -left;
    } else if (hitLeft) {
        g = right;
    } else if (hitRight) {
        g = -left;
    } else if (hitCentre) {
        // Continues towards the side the car is already on; from exactly 0 it goes left.
        g = c > 0 ? right : -left;
    } else if ((c > 0 && !AdditionalHits[0].collider) || (c < 0 && !AdditionalHits[1].collider)) {
        // The car returns to the route's line only if the rear ray on the side it would move into
        // is clear. Otherwise g stays at c and the offset is held.
        g = 0;
    }
    // The nearer the car ahead, the quicker the shift: 3 m of 15 gives 0.8, which at 3 m/s and
    // 0.02 s moves 0.048 m per step. Without a body ahead it drifts at a fifth of the full rate.
    const float t = AheadRB ? 1 - DistanceToAheadCollider / ObstacleHitDistance() : 0.2f;
    const float moved =
        host::Mathf::MoveTowards(c, g, t * GetTime().FixedDeltaTime() * ChangeHorizontalOffsetSpeed());
    // Where the zone narrows, this pulls the offset in at once, regardless of the shift rate.
    currentHorizontalOffset_ = host::Mathf::Clamp(moved, -left, right);
    // For a forward direction this cross product points left, so the minus sign makes positive
    // offsets go right.
    HorizontalOffset =
        host::Cross(targetPoint_.Direction.Normalized(), host::Vector3::Up()) * -currentHorizontalOffset_;

    const float b = AngleTo(targetPoint_.Position + HorizontalOffset);
    const float maxSteer = Car->Steer.MaxSteerAngle;
    SetHorizontal(maxSteer != 0 ? host::Mathf::Clamp(b / maxSteer * SetSteerAngleMultiplayer(), -1.0f, 1.0f)
                                : 0);

    // Has to follow SetVertical, because the value handed over is the negated pedal of this step.
    CheckStuck(*this, -Vertical());
}

void RaceAIControl::UpdateMainHits() {
    const float now = GetTime().Now();
    if (now - LastMainHitsTime < MainHitDellayTime()) return;
    AheadRB = nullptr;
    LastMainHitsTime = now;
    DistanceToAheadCollider = std::numeric_limits<float>::max();
    host::PhysicsWorld* world = GetHost().Service<host::PhysicsWorld>();
    const host::Node& node = GetNode();
    for (int k = 0; k < 3; ++k) {
        const float length = k == 2 ? ObstacleHitDistance() * 0.5f + CentreRayLead : ObstacleHitDistance();
        host::RaycastHit hit;
        const bool found = world && world->Raycast(node.TransformPoint(MainHitPoints[k]),
                                                   node.TransformDirection(MainDirection(k)), length,
                                                   ObstacleHitMask(), hit);
        // A miss stores an empty hit, so ForwardStep does not go on dodging a car that has gone.
        MainHits[k] = found ? hit : host::RaycastHit{};
        // A centre hit 0.4 m from the nose counts as -0.6 and so beats a corner hit at the same
        // range.
        const float distance = k == 2 ? hit.distance - CentreRayLead : hit.distance;
        // The nearest collider decides alone: if it has no rigid body, AheadRB ends up null even
        // when a farther ray met a car.
        if (found && distance < DistanceToAheadCollider) {
            DistanceToAheadCollider = distance;
            AheadRB = hit.rigidBody.Get();
        }
    }
}

void RaceAIControl::UpdateAdditionalHits() {
    const float now = GetTime().Now();
    if (now - LastAdditionalHitsTime < AdditionalHitDellayTime()) return;
    LastAdditionalHitsTime = now;
    host::PhysicsWorld* world = GetHost().Service<host::PhysicsWorld>();
    const host::Node& node = GetNode();
    // These rays start at the tail, so the car's length is added to reach as far past the nose as
    // the corner rays' length: 15 m plus a 4.5 m car is 19.5 m.
    const float length = ObstacleHitDistance() + Car->Bounds.Size().z;
    for (int k = 0; k < 2; ++k) {
        host::RaycastHit hit;
        const bool found = world && world->Raycast(node.TransformPoint(AdditionalHitPoints[k]),
                                                   node.Forward(), length, ObstacleHitMask(), hit);
        AdditionalHits[k] = found ? hit : host::RaycastHit{};
    }
}

void RaceAIControl::HashState(host::StateHasher& hasher) const {
    // Both bases are called by name so that route progress and stuck recovery enter the hash along
    // with this driver's own offset and gap.
    PositioningAIControl::HashState(hasher);
    StuckRecovery::HashState(hasher);
    hasher.Add(currentHorizontalOffset_);
    hasher.Add(DistanceToAheadCollider);
}

}  // namespace Zorvan
