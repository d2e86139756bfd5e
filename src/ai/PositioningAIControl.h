#pragma once

#include <tuple>

#include "ai/AIPath.h"
#include "ai/BaseAIControl.h"
#include "ai/RoutePoint.h"
#include "host/core/Ref.h"
#include "host/reflect/Reflect.h"

namespace Zorvan {

// The base of the route-following drivers: binds a route (the scene's default route when none is
// named), finds where the car stands on it and keeps the car's progress along it. The player's
// input leaves a car driven by one of these alone.
class PositioningAIControl : public BaseAIControl {
public:
    host::Ref<Zorvan::AIPath> AIPath;  // none: AIPath::FirstPath()

    static constexpr auto Fields() {
        return std::tuple_cat(BaseAIControl::Fields(),
                              host::FieldList(ZORVAN_FIELD(PositioningAIControl, AIPath)));
    }

    // ---- Run-time state ----
    float SpeedLimit = 0;  // m/s, the route's limit at the progress point

    explicit PositioningAIControl(host::Node& node) : BaseAIControl(node) {}

    // Metres along the route the car has reached; never moves back, and grows without bound on a
    // looped route.
    float ProgressDistance() const { return progressDistance_; }
    const RoutePoint& ProgressPoint() const { return progressPoint_; }
    // Only an open route can be finished: the progress has reached its end.
    bool Finished() const;

    // Replaces the base's start step: route, settings, car, then the start position on the route.
    // Without a route or settings it logs the miss and disables itself.
    void Start() override;
    // Progress tracking; derived drivers run it first in their own step.
    void FixedUpdate() override;

    void HashState(host::StateHasher& hasher) const;

private:
    float progressDistance_ = 0;
    RoutePoint progressPoint_;
};

}  // namespace Zorvan
