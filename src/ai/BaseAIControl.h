#pragma once

#include <tuple>

#include "ai/BaseAIConfig.h"
#include "ai/BaseAIConfigAsset.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Reflect.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

class AITrigger;
class CarController;

// The base of every AI driver: it sits on the car's own node, becomes the car's control source
// when it starts and sets the six control values a player's input would. Drivers without a route
// use this start step; the route drivers replace it.
class BaseAIControl : public host::Component, public ICarControl {
public:
    // The driver's settings; specialised drivers name assets of their own kind.
    host::AssetRef<GameBalance::BaseAIConfigAsset> AIConfigAsset;

    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(BaseAIControl, AIConfigAsset)); }

    // ---- Run-time state ----
    Zorvan::BaseAIConfig BaseAIConfig;  // the settings in force
    host::Ref<CarController> Car;
    host::Ref<AITrigger> ActiveTrigger;  // the boost volume the car is in

    explicit BaseAIControl(host::Node& node) : host::Component(node) {}

    // ---- ICarControl ----
    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Horizontal() const override { return horizontal_; }
    float Pitch() const override { return pitch_; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return boost_; }
    void SetAcceleration(float v) { acceleration_ = v; }
    void SetBrakeReverse(float v) { brakeReverse_ = v; }
    void SetHorizontal(float v) { horizontal_ = v; }
    void SetPitch(float v) { pitch_ = v; }
    void SetHandBrake(bool v) { handBrake_ = v; }
    void SetBoost(bool v) { boost_ = v; }

    // Writing splits the value into throttle (positive part) and brake (negative part); reading
    // gives their sum, so it returns the size of the last value written but not its sign.
    float Vertical() const { return acceleration_ + brakeReverse_; }
    void SetVertical(float v);

    // The settings in force, by name.
    float MaxSpeed() const { return BaseAIConfig.MaxSpeed; }
    float MinSpeed() const { return BaseAIConfig.MinSpeed; }
    float ReverceWaitTime() const { return BaseAIConfig.ReverceWaitTime; }
    float ReverceTime() const { return BaseAIConfig.ReverceTime; }
    float BetweenReverceTimeForReset() const { return BaseAIConfig.BetweenReverceTimeForReset; }
    float OffsetToTargetPoint() const { return BaseAIConfig.OffsetToTargetPoint; }
    float SpeedFactorToTargetPoint() const { return BaseAIConfig.SpeedFactorToTargetPoint; }
    float OffsetTurnPrediction() const { return BaseAIConfig.OffsetTurnPrediction; }
    float SpeedFactorToTurnPrediction() const { return BaseAIConfig.SpeedFactorToTurnPrediction; }
    float LookAngleSppedFactor() const { return BaseAIConfig.LookAngleSppedFactor; }
    float SetSteerAngleMultiplayer() const { return BaseAIConfig.SetSteerAngleMultiplayer; }

    // Makes `trigger` (or none) the active boost volume: leaving a boosting volume stops the boost,
    // entering one boosts with its probability.
    void SetActiveTrigger(AITrigger* trigger);

    // The start step: binds the car and loads the settings (defaults, with an error line, when
    // there is no asset).
    void Start() override;
    // The physics step; nothing in the base.
    void FixedUpdate() override {}
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

    void HashState(host::StateHasher& hasher) const;

protected:
    // Finds the car on this node and takes its wheel; false (logged, driver disabled) without one.
    bool BindCar();

private:
    float acceleration_ = 0;
    float brakeReverse_ = 0;
    float horizontal_ = 0;
    float pitch_ = 0;
    bool handBrake_ = false;
    bool boost_ = false;
};

}  // namespace Zorvan
