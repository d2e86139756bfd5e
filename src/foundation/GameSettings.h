/*
 * Plain settings data whose Fields() list is what reflection sees, so a new member needs an entry
 * there as well.
 */
#pragma once

#include <tuple>
#include <vector>

#include "foundation/MeasurementSystem.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace Zorvan {
// Declaring the class is enough for the template list below and keeps the vehicle headers out.
class VehicleController;
}

namespace Zorvan::GameBalance {

// Game-wide settings.
struct GameSettings {
    MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;              // unit of displayed speed
    std::vector<host::TemplateRef<Zorvan::VehicleController>> AvailableVehicles;  // cars the game can create

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(GameSettings, EnumMeasurementSystem),
                               ZORVAN_FIELD(GameSettings, AvailableVehicles));
    }
};

}  // namespace Zorvan::GameBalance
