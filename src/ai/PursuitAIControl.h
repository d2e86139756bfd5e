#pragma once

#include <tuple>

#include "ai/BaseAIControl.h"
#include "ai/PursuitAIConfig.h"
#include "ai/StuckRecovery.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/RaycastHit.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Reflect.h"

namespace Zorvan {

// A chaser: waits parked with the handbrake on until its target comes close or shows itself in
// a clear line of sight ahead, then drives at a point extrapolated along the target's velocity,
// and never gives up. Needs no route, so the player's input takes its car over.
class PursuitAIControl : public BaseAIControl, public StuckRecovery {
public:
    host::Ref<host::RigidBody> TargetRB;  // the body of the car to chase

    static constexpr auto Fields() {
        return std::tuple_cat(BaseAIControl::Fields(),
                              host::FieldList(ZORVAN_FIELD(PursuitAIControl, TargetRB)));
    }

    // ---- Run-time state ----
    Zorvan::PursuitAIConfig PursuitAIConfig;  // the settings in force
    host::Vector3 TargetPoint;                // steered at
    host::Vector3 TurnPredictionPoint;        // its bearing sets the speed
    float VisibilityAreaIgnoreObstacleSqr = 0;
    float LastHitTime = 0;            // game time of the last sight check
    float StartHitPointDistance = 0;  // m towards the target where the sight ray starts
    host::RaycastHit Hit;             // the last sight check
    bool InPursuit = false;

    explicit PursuitAIControl(host::Node& node) : BaseAIControl(node) {}

    int ObstacleHitMask() const { return PursuitAIConfig.ObstacleHitMask; }
    float HitPointHeight() const { return PursuitAIConfig.HitPointHeight; }
    float VisibilityArea() const { return PursuitAIConfig.VisibilityArea; }
    float VisibilityAreaIgnoreObstacle() const { return PursuitAIConfig.VisibilityAreaIgnoreObstacle; }
    float HitDellayTime() const { return PursuitAIConfig.HitDellayTime; }

    void Start() override;
    void FixedUpdate() override;

    void HashState(host::StateHasher& hasher) const;

private:
    void ForwardStep();
    void SightCheck();
    float AngleTo(const host::Vector3& world) const;
    void Park();
};

}  // namespace Zorvan
