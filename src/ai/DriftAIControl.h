#pragma once

#include "ai/DriftAIConfig.h"
#include "ai/PositioningAIControl.h"
#include "ai/RoutePoint.h"
#include "ai/StuckRecovery.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/RaycastHit.h"
#include "host/physics/RigidBody.h"

namespace Zorvan {

// Drives a route sideways: steers between a near aim point and a farther look-ahead point, and
// for a sharp bend lifts off and pulls the handbrake rather than braking, which throws the car
// into a slide. Keeps its distance to a car ahead with one ray; never overtakes.
class DriftAIControl : public PositioningAIControl, public StuckRecovery {
public:
    // ---- Run-time state ----
    Zorvan::DriftAIConfig DriftAIConfig;  // the settings in force
    host::Ref<host::RigidBody> AheadRB;
    float DistanceToAheadRB = 0;  // m
    host::RaycastHit MainHit;
    float LastMainHitTime = 0;
    float StartPointDistance = 0;  // m ahead of the car's centre where the ray starts

    explicit DriftAIControl(host::Node& node) : PositioningAIControl(node) {}

    const RoutePoint& TargetPoint() const { return targetPoint_; }
    const RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }
    const host::Vector3& TargetPointResult() const { return targetPointResult_; }

    float ObstacleHitDistance() const { return DriftAIConfig.ObstacleHitDistance; }
    float HitPointHeight() const { return DriftAIConfig.HitPointHeight; }
    int ObstacleHitMask() const { return DriftAIConfig.ObstacleHitMask; }
    float HitDellayTime() const { return DriftAIConfig.HitDellayTime; }

    void Start() override;
    void FixedUpdate() override;

    void HashState(host::StateHasher& hasher) const;

private:
    void ForwardStep();
    void UpdateMainHit();
    float AngleTo(const host::Vector3& world) const;

    RoutePoint targetPoint_;
    RoutePoint turnPredictionPoint_;
    host::Vector3 targetPointResult_;
};

}  // namespace Zorvan
