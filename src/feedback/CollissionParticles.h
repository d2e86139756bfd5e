#pragma once

#include <tuple>

#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "host/render/ParticleEmitter.h"

namespace Zorvan {

// One collision effect: what plays when the other object's layer is in CollisionLayer and the
// closing speed along the contact normal lies in [MinMagnitudeCollision, MaxMagnitudeCollision).
struct CollissionParticles {
    host::Ref<host::ParticleEmitter> Particles;
    int CollisionLayer = 0;  // layer mask of the other object
    float MinMagnitudeCollision = 0;
    float MaxMagnitudeCollision = 0;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(CollissionParticles, Particles),
                               ZORVAN_FIELD(CollissionParticles, CollisionLayer),
                               ZORVAN_FIELD(CollissionParticles, MinMagnitudeCollision),
                               ZORVAN_FIELD(CollissionParticles, MaxMagnitudeCollision));
    }
};

}  // namespace Zorvan
