#pragma once

#include <cstdint>
#include <string>

#include "ground/GroundConfig.h"

namespace Zorvan {

// The surface of one painted terrain layer.
struct TerrainGroundConfig {
    std::string Caption;  // for authors only
    std::uint8_t TextureIndex = 0;
    Zorvan::GroundConfig GroundConfig;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(TerrainGroundConfig, Caption),
                               ZORVAN_FIELD(TerrainGroundConfig, TextureIndex),
                               ZORVAN_FIELD(TerrainGroundConfig, GroundConfig));
    }
};

}  // namespace Zorvan
