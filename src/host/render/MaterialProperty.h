#pragma once

#include <string>
#include <tuple>

#include "host/math/Color.h"
#include "host/reflect/Fields.h"

namespace host {

// A named colour of a material or property block ("_EmissionColor", "_TintColor").
struct NamedColor {
    std::string Name;
    host::Color Value;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(NamedColor, Name), ZORVAN_FIELD(NamedColor, Value));
    }
    friend bool operator==(const NamedColor&, const NamedColor&) = default;
};

// A named float of a material or property block ("_Glossiness", "_Cutoff").
struct NamedFloat {
    std::string Name;
    float Value = 0;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(NamedFloat, Name), ZORVAN_FIELD(NamedFloat, Value));
    }
    friend bool operator==(const NamedFloat&, const NamedFloat&) = default;
};

}  // namespace host
