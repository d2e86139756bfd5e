/*
 * Drives a car's particle effects. Awake finds the car and subscribes to its engine health and
 * backfires; Update handles the wheels and emits exhaust and boost particles one at a time while
 * their conditions hold. Engine smoke works differently: whole emitter nodes are switched on and
 * off when the health changes.
 */
#include "feedback/CarVFX.h"

#include "foundation/DamageableObject.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "vehicle/CarController.h"

namespace Zorvan {

void CarVFX::Awake() {
    if (!SetUp()) return;
    Car = dynamic_cast<CarController*>(Vehicle.Get());
    if (!Car) {
        GetLog().Error("[{0}] VehicleVFX without VehicleController in parent", GetNode().Name());
        SetEnabled(false);
        return;
    }
    // All smoke starts hidden and stays so until the first health change arrives.
    for (const host::Ref<host::ParticleEmitter>* smoke :
         {&EngineHealth75Particles, &EngineHealth50Particles, &EngineHealth25Particles})
        if (*smoke) (*smoke)->GetNode().SetActive(false);
    if (DamageableObject* engine = Car->EngineDamageableObject.Get())
        healthSubscription_ =
            engine->OnChangeHealthAction.Subscribe([this](float v) { OnChangeHealthEngine(v); });
    backFireSubscription_ = Car->BackFireAction.Subscribe([this] { OnBackFire(); });
}

void CarVFX::Update() {
    // Runs before the car check, so wheel effects do not depend on Car.
    UpdateWheels();
    if (!Car) return;
    if (!ExhaustParticles.empty() && Car->EngineLoad >= 0.1f) EmitOne(ExhaustParticles);
    if (Car->InBoost && Car->CurrentAcceleration > 0) EmitOne(BoostParticles);
}

void CarVFX::EmitOne(const std::vector<host::Ref<host::ParticleEmitter>>& emitters) {
    for (const host::Ref<host::ParticleEmitter>& emitter : emitters)
        if (emitter) emitter->Emit(1);
}

// Ignores the amount and reads the resulting health. At 0.6 only the 75 smoke shows; at 0.2 the 50
// and 25 smokes show together.
void CarVFX::OnChangeHealthEngine(float /*changeValue*/) {
    const DamageableObject* engine = Car ? Car->EngineDamageableObject.Get() : nullptr;
    if (!engine) return;
    const float h = engine->HealthPercent();
    if (EngineHealth75Particles) EngineHealth75Particles->GetNode().SetActive(h > 0.5f && h <= 0.75f);
    if (EngineHealth50Particles) EngineHealth50Particles->GetNode().SetActive(h <= 0.5f);
    if (EngineHealth25Particles) EngineHealth25Particles->GetNode().SetActive(h <= 0.25f);
}

void CarVFX::OnBackFire() {
    EmitOne(BackFireParticles);
}

}  // namespace Zorvan
