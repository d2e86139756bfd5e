#pragma once

#include <tuple>
#include <vector>

#include "feedback/VehicleVFX.h"
#include "host/core/Ref.h"

namespace Zorvan {

class CarController;

// A car's engine effects on top of the vehicle's: exhaust puffs under load, the boost flame,
// backfire flames, and smoke that thickens as the engine part weakens.
class CarVFX final : public VehicleVFX {
public:
    std::vector<host::Ref<host::ParticleEmitter>> ExhaustParticles;   // one particle each per loaded frame
    std::vector<host::Ref<host::ParticleEmitter>> BackFireParticles;  // one particle each per backfire
    std::vector<host::Ref<host::ParticleEmitter>> BoostParticles;     // one particle each per boosting frame
    host::Ref<host::ParticleEmitter> EngineHealth75Particles;         // light smoke
    host::Ref<host::ParticleEmitter> EngineHealth50Particles;         // heavy smoke
    host::Ref<host::ParticleEmitter> EngineHealth25Particles;         // critical smoke, over the heavy one

    static constexpr auto Fields() {
        return std::tuple_cat(
            VehicleVFX::Fields(),
            host::FieldList(ZORVAN_FIELD(CarVFX, ExhaustParticles), ZORVAN_FIELD(CarVFX, BackFireParticles),
                            ZORVAN_FIELD(CarVFX, BoostParticles),
                            ZORVAN_FIELD(CarVFX, EngineHealth75Particles),
                            ZORVAN_FIELD(CarVFX, EngineHealth50Particles),
                            ZORVAN_FIELD(CarVFX, EngineHealth25Particles)));
    }

    // ---- Run-time state ----
    host::Ref<CarController> Car;

    explicit CarVFX(host::Node& node) : VehicleVFX(node) {}

    void OnChangeHealthEngine(float changeValue);
    void OnBackFire();

    void Awake() override;
    void Update() override;

private:
    static void EmitOne(const std::vector<host::Ref<host::ParticleEmitter>>& emitters);

    host::Subscription healthSubscription_;
    host::Subscription backFireSubscription_;
};

}  // namespace Zorvan
