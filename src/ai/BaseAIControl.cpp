/*
 * Ties an AI driver to the car on its own node and turns contact with trigger volumes into the
 * boost flag. Start binds the car first and goes no further without one; otherwise it copies the
 * settings, so this driver has its own set.
 */
#include "ai/BaseAIControl.h"

#include <algorithm>

#include "ai/AITrigger.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/math/Random.h"
#include "host/physics/Collider.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

void BaseAIControl::SetVertical(float v) {
    // -0.4 gives throttle 0 and brake 0.4.
    acceleration_ = std::max(0.0f, v);
    brakeReverse_ = std::max(0.0f, -v);
}

bool BaseAIControl::BindCar() {
    Car = GetNode().GetComponent<CarController>();
    if (!Car) {
        GetLog().Error("[{0}] AI driver without CarController", GetNode().Name());
        SetEnabled(false);
        return false;
    }
    Car->SetCarControl(this);
    return true;
}

void BaseAIControl::Start() {
    if (!BindCar()) return;
    if (const GameBalance::BaseAIConfigAsset* asset = AIConfigAsset.Get(GetHost())) {
        BaseAIConfig = asset->AIConfig;
    } else {
        GetLog().Error("AIConfig not found");
        BaseAIConfig = Zorvan::BaseAIConfig{};
    }
}

void BaseAIControl::SetActiveTrigger(AITrigger* trigger) {
    // The old boost ends before the new draw, so passing from one boosting volume straight into
    // another needs fresh luck.
    if (ActiveTrigger && boost_ && ActiveTrigger->BoostProbability > 0) boost_ = false;
    ActiveTrigger = trigger;
    if (trigger && trigger->BoostProbability > 0) {
        const float u = GetHost().GetRandom().Value();
        if (u < trigger->BoostProbability) boost_ = true;
    }
}

void BaseAIControl::OnTriggerEnter(host::Collider& other) {
    AITrigger* trigger = other.GetNode().GetComponent<AITrigger>();
    if (trigger && trigger != ActiveTrigger.Get()) SetActiveTrigger(trigger);
}

void BaseAIControl::OnTriggerExit(host::Collider& other) {
    // If the car entered a second volume before leaving the first, the first one's exit is ignored
    // and the second stays active.
    if (ActiveTrigger && &other.GetNode() == &ActiveTrigger->GetNode()) SetActiveTrigger(nullptr);
}

void BaseAIControl::HashState(host::StateHasher& hasher) const {
    hasher.Add(acceleration_);
    hasher.Add(brakeReverse_);
    hasher.Add(horizontal_);
    hasher.Add(pitch_);
    hasher.Add(handBrake_);
    hasher.Add(boost_);
}

}  // namespace Zorvan
