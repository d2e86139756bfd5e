#pragma once

#include <vector>

#include "host/input/InputAxisConfig.h"
#include "host/reflect/Fields.h"

namespace host {

// The input map: a data asset (assets/input.json) the input service reads its named axes from.
struct InputSettings {
    std::vector<InputAxisConfig> Axes;

    static constexpr auto Fields() { return FieldList(ZORVAN_FIELD(InputSettings, Axes)); }
};

}  // namespace host
