#pragma once

#include <tuple>

#include "host/reflect/Fields.h"

namespace Zorvan::GameBalance {

// Layer masks (bit n = layer n) kept for authors; the game reads its masks from the components.
struct LayerSettings {
    int ResetCarTrigger = 0;
    int RoadMask = 0;
    int VehicleMask = 0;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(LayerSettings, ResetCarTrigger),
                               ZORVAN_FIELD(LayerSettings, RoadMask),
                               ZORVAN_FIELD(LayerSettings, VehicleMask));
    }
};

}  // namespace Zorvan::GameBalance
