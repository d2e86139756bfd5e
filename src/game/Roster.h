#pragma once

#include <tuple>
#include <vector>

#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "vehicle/CarController.h"

// The cars a player picks from, in selection order: car N of either selection is Cars[N - 1].
// Served by the data asset "roster".
struct Roster {
    std::vector<host::TemplateRef<Zorvan::CarController>> Cars;

    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(Roster, Cars).MinCount(1)); }
};
