/*
 * Keeps a car's place on a route as a distance that only grows, and reads the speed limit there.
 * Start settles the route and settings, binds the car and searches the whole route for the nearest
 * point; FixedUpdate then walks forward from that point as the car passes it. Derived drivers
 * build their aim points on the resulting distance.
 */
#include "ai/PositioningAIControl.h"

#include <algorithm>

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

namespace {
constexpr float SearchStep = 0.5f;  // m between samples of the start search, and least progress step
}  // namespace

bool PositioningAIControl::Finished() const {
    const Zorvan::AIPath* path = AIPath.Get();
    return path && !path->LoopedPath && progressDistance_ >= path->Length();
}

void PositioningAIControl::Start() {
    if (!AIPath) AIPath = AIPath::FirstPath(GetHost());
    Zorvan::AIPath* path = AIPath.Get();
    if (!path) {
        GetLog().Error("AIPath not found");
        SetEnabled(false);
        return;
    }
    const GameBalance::BaseAIConfigAsset* asset = AIConfigAsset.Get(GetHost());
    if (!asset) asset = path->AIConfigAsset.Get(GetHost());
    if (!asset) {
        GetLog().Error("AIConfig not found");
        SetEnabled(false);
        return;
    }
    BaseAIConfig = asset->AIConfig;
    progressPoint_ = path->GetRoutePoint(0);
    if (!BindCar()) return;

    const host::Vector3 at = GetNode().Position();
    // Samples the whole route, so the nearest stretch wins wherever it lies. On a tie the earlier
    // distance stays. The last sample may lie past the end: a 10.2 m route is sampled up to 10.5.
    float best = 0;
    float bestSq = (at - path->GetRoutePoint(0).Position).SqrMagnitude();
    for (float d = 0; d < path->Length();) {
        d += SearchStep;
        const float sq = (at - path->GetRoutePoint(d).Position).SqrMagnitude();
        if (sq < bestSq) {
            best = d;
            bestSq = sq;
        }
    }
    progressDistance_ = best;
    progressPoint_ = path->GetRoutePoint(best);
}

void PositioningAIControl::FixedUpdate() {
    Zorvan::AIPath* path = AIPath.Get();
    if (!path || !Car) return;
    const host::Vector3 at = GetNode().Position();
    // True once the car has crossed the plane through the progress point, at right angles to the
    // route there.
    auto behind = [&] { return host::Dot(progressPoint_.Position - at, progressPoint_.Direction) < 0; };
    // At least the distance covered in one step, so fast cars need few samples: 60 m/s at 0.02 s
    // gives 1.2 m, 10 m/s gives the 0.5 m minimum.
    const float stride = std::max(SearchStep, Car->CurrentSpeed * GetTime().FixedDeltaTime());
    // On any closed curve some point ahead faces away from the car, so the walk ends within a lap;
    // the bound only guards against a curve that rounding keeps from closing.
    const float most = progressDistance_ + std::max(path->Length(), stride) + stride;
    while (behind() && progressDistance_ < most) {
        progressDistance_ += stride;
        progressPoint_ = path->GetRoutePoint(progressDistance_);
    }
    // Zero until the first step, which would hold a derived driver's target speed at zero; hence
    // this runs before their pedal is worked out.
    SpeedLimit = progressPoint_.SpeedLimit;
}

void PositioningAIControl::HashState(host::StateHasher& hasher) const {
    BaseAIControl::HashState(hasher);
    hasher.Add(progressDistance_);
    hasher.Add(SpeedLimit);
}

}  // namespace Zorvan
