#pragma once

#include "host/reflect/Fields.h"

namespace Zorvan {

// A physics layer number, authored as a plain int.
struct Layer {
    int value = 0;

    ZORVAN_REFLECT_AS(Layer, value)

    constexpr operator int() const { return value; }  // NOLINT: a layer is used as its number
};

}  // namespace Zorvan
