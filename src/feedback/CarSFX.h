#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "feedback/VehicleSFX.h"
#include "host/math/Random.h"

namespace Zorvan {

class CarController;

// A car's sounds: the wheel and body sounds, plus up to three engine layers cross-faded by
// engine speed and pitched together, the turbo's whine and blow-off, the boost loop and
// backfire pops.
class CarSFX : public VehicleSFX {
public:
    host::Ref<host::AudioSource> EngineSourceRef;  // cloned for each layer
    host::AssetRef<host::AudioClip> LowEngineClip;
    host::AssetRef<host::AudioClip> MediumEngineClip;
    host::AssetRef<host::AudioClip> HighEngineClip;
    float MinEnginePitch = 0.5f;
    float MaxEnginePitch = 1.5f;
    // Above zero, the pitches above are worked out at start from the car's own rev range, so the
    // engine clips (which fire at EngineClipFiringHz at pitch 1) sound cylinders × rpm ÷ 120 Hz.
    int EngineCylinders = 0;
    float EngineClipFiringHz = 150;
    host::Ref<host::AudioSource> TurboSource;
    host::AssetRef<host::AudioClip> TurboBlowOffClip;
    float MaxBlowOffVolume = 0.5f;
    float MinTimeBetweenBlowOffSounds = 1;  // s of real time
    float MaxTurboVolume = 0.5f;
    float MinTurboPith = 0.5f;
    float MaxTurboPith = 1.5f;
    host::Ref<host::AudioSource> BoostSource;
    std::vector<host::AssetRef<host::AudioClip>> BackFireClips;

    static constexpr auto Fields() {
        return std::tuple_cat(
            VehicleSFX::Fields(),
            host::FieldList(
                ZORVAN_FIELD(CarSFX, EngineSourceRef), ZORVAN_FIELD(CarSFX, LowEngineClip),
                ZORVAN_FIELD(CarSFX, MediumEngineClip), ZORVAN_FIELD(CarSFX, HighEngineClip),
                ZORVAN_FIELD(CarSFX, MinEnginePitch).Finite(), ZORVAN_FIELD(CarSFX, MaxEnginePitch).Finite(),
                ZORVAN_FIELD(CarSFX, EngineCylinders).AtLeast(0),
                ZORVAN_FIELD(CarSFX, EngineClipFiringHz).Positive(), ZORVAN_FIELD(CarSFX, TurboSource),
                ZORVAN_FIELD(CarSFX, TurboBlowOffClip), ZORVAN_FIELD(CarSFX, MaxBlowOffVolume).Finite(),
                ZORVAN_FIELD(CarSFX, MinTimeBetweenBlowOffSounds).AtLeast(0),
                ZORVAN_FIELD(CarSFX, MaxTurboVolume).Finite(), ZORVAN_FIELD(CarSFX, MinTurboPith).Finite(),
                ZORVAN_FIELD(CarSFX, MaxTurboPith).Finite(), ZORVAN_FIELD(CarSFX, BoostSource),
                ZORVAN_FIELD(CarSFX, BackFireClips)));
    }

    // ---- Run-time state ----
    host::Ref<CarController> Car;
    float LastBlowOffTime = 0;  // real time of the last blow-off
    std::vector<float> EngineSourcesRanges{1};
    std::vector<host::Ref<host::AudioSource>> EngineSources;

    explicit CarSFX(host::Node& node) : VehicleSFX(node) {}

    void Start() override;
    void Update() override;

    void UpdateEngine();
    void UpdateTurbo();
    void UpdateBoost();
    void OnBackFire();

    void HashState(host::StateHasher& hasher) const;

private:
    void BuildEngineLayers(const std::vector<std::shared_ptr<host::AudioClip>>& clips);

    std::shared_ptr<host::AudioClip> blowOffClip_;
    std::vector<std::shared_ptr<host::AudioClip>> backFireClips_;
    host::Random random_;
    host::Subscription backFire_;
};

}  // namespace Zorvan
