#pragma once

#include <array>

#include "ai/PositioningAIControl.h"
#include "ai/RaceAIConfig.h"
#include "ai/RoutePoint.h"
#include "ai/StuckRecovery.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/Collider.h"
#include "host/physics/RaycastHit.h"
#include "host/physics/RigidBody.h"

namespace host {
class RigidBody;
}

namespace Zorvan {

// Races along a route: aims a speed-dependent distance ahead, slows for the bend it sees further
// on and for the route's limit, follows a slower car ahead as its aggressiveness allows, and moves
// sideways within the overtaking zones when its front rays meet something.
class RaceAIControl : public PositioningAIControl, public StuckRecovery {
public:
    // ---- Run-time state ----
    Zorvan::RaceAIConfig RaceAIConfig;  // the settings in force
    host::Vector3 HorizontalOffset;     // CurrentHorizontalOffset as a world vector
    host::Ref<host::RigidBody> AheadRB;
    float DistanceToAheadCollider = 0;               // m
    std::array<host::RaycastHit, 3> MainHits;        // front-left, front-right, front-centre
    std::array<host::RaycastHit, 2> AdditionalHits;  // rear-left, rear-right
    std::array<host::Vector3, 3> MainHitPoints;      // local origins
    std::array<host::Vector3, 2> AdditionalHitPoints;
    float LastMainHitsTime = 0;
    float LastAdditionalHitsTime = 0;

    explicit RaceAIControl(host::Node& node) : PositioningAIControl(node) {}

    const RoutePoint& TargetPoint() const { return targetPoint_; }
    const RoutePoint& TurnPredictionPoint() const { return turnPredictionPoint_; }
    float CurrentHorizontalOffset() const { return currentHorizontalOffset_; }  // m, + right

    float Aggressiveness() const { return RaceAIConfig.Aggressiveness; }
    float ObstacleHitDistance() const { return RaceAIConfig.ObstacleHitDistance; }
    float HitPointHeight() const { return RaceAIConfig.HitPointHeight; }
    int ObstacleHitMask() const { return RaceAIConfig.ObstacleHitMask; }
    float ChangeHorizontalOffsetSpeed() const { return RaceAIConfig.ChangeHorizontalOffsetSpeed; }
    float OffsetForMainHitPoints() const { return RaceAIConfig.OffsetForMainHitPoints; }
    float OffsetForMainHitDirections() const { return RaceAIConfig.OffsetForMainHitDirections; }
    float OffsetForAdditionalHitPoints() const { return RaceAIConfig.OffsetForAdditionalHitPoints; }
    float MainHitDellayTime() const { return RaceAIConfig.MainHitDellayTime; }
    float AdditionalHitDellayTime() const { return RaceAIConfig.AdditionalHitDellayTime; }

    void Start() override;
    void FixedUpdate() override;

    void HashState(host::StateHasher& hasher) const;

private:
    void ForwardStep();
    void UpdateMainHits();
    void UpdateAdditionalHits();
    host::Vector3 MainDirection(int k) const;
    float AngleTo(const host::Vector3& world) const;

    RoutePoint targetPoint_;
    RoutePoint turnPredictionPoint_;
    float currentHorizontalOffset_ = 0;
};

}  // namespace Zorvan
