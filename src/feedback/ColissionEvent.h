#pragma once

#include <limits>

#include "host/audio/AudioClip.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// One row of an impact or scrape table: the clip for contacts with objects on the mask's layers
// within a speed band [min, max).
struct ColissionEvent {
    host::AssetRef<host::AudioClip> AudioClip;
    int CollisionMask = 0;
    float MinMagnitudeCollision = 0;
    float MaxMagnitudeCollision = std::numeric_limits<float>::infinity();

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(ColissionEvent, AudioClip),
                               ZORVAN_FIELD(ColissionEvent, CollisionMask),
                               ZORVAN_FIELD(ColissionEvent, MinMagnitudeCollision),
                               ZORVAN_FIELD(ColissionEvent, MaxMagnitudeCollision));
    }
};

}  // namespace Zorvan
