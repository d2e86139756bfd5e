#pragma once

#include <string>
#include <tuple>

#include "host/audio/AudioClip.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/render/ParticleEmitter.h"

namespace Zorvan {

// One surface: the grip a wheel gets on it and what rolling and slipping on it sound and look like.
// Embedded in the components that own it and compared by address: a wheel notices a new surface
// when the config object it stands on changes.
struct GroundConfig {
    std::string Caption;  // for authors only
    host::AssetRef<host::AudioClip> IdleAudioClip;
    host::AssetRef<host::AudioClip> SlipAudioClip;
    host::TemplateRef<host::ParticleEmitter> IdleParticles;
    host::TemplateRef<host::ParticleEmitter> SlipParticles;
    bool TemperatureDependent = false;
    bool SpeedDependent = false;
    float WheelStiffness = 0;  // friction stiffness on both friction curves

    GroundConfig() = default;
    // Identity matters, so copies are deliberate only.
    GroundConfig(const GroundConfig&) = default;
    GroundConfig& operator=(const GroundConfig&) = default;

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(GroundConfig, Caption), ZORVAN_FIELD(GroundConfig, IdleAudioClip),
            ZORVAN_FIELD(GroundConfig, SlipAudioClip), ZORVAN_FIELD(GroundConfig, IdleParticles),
            ZORVAN_FIELD(GroundConfig, SlipParticles), ZORVAN_FIELD(GroundConfig, TemperatureDependent),
            ZORVAN_FIELD(GroundConfig, SpeedDependent), ZORVAN_FIELD(GroundConfig, WheelStiffness));
    }
};

}  // namespace Zorvan
