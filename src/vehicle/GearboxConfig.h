#pragma once

#include <vector>

#include "host/reflect/Fields.h"

namespace Zorvan {

// A car's gearbox: shift times, ratios and whether it shifts by itself.
struct GearboxConfig {
    float ChangeUpGearTime = 0.3f;    // s the clutch stays open on an up-shift
    float ChangeDownGearTime = 0.2f;  // s the clutch stays open on a down-shift
    bool AutomaticGearBox = true;
    std::vector<float> GearsRatio;  // forward gears, first gear first; every car authors its own
    float MainRatio = 0;            // final drive
    bool HasRGear = true;
    float ReversGearRatio = 0;  // positive; the sign is applied when the ratios are built

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(GearboxConfig, ChangeUpGearTime).AtLeast(0),
                               ZORVAN_FIELD(GearboxConfig, ChangeDownGearTime).AtLeast(0),
                               ZORVAN_FIELD(GearboxConfig, AutomaticGearBox),
                               ZORVAN_FIELD(GearboxConfig, GearsRatio).MinCount(1).Finite().NotAllZero(),
                               ZORVAN_FIELD(GearboxConfig, MainRatio).Positive(),
                               ZORVAN_FIELD(GearboxConfig, HasRGear),
                               ZORVAN_FIELD(GearboxConfig, ReversGearRatio).AtLeast(0));
    }
};

}  // namespace Zorvan
