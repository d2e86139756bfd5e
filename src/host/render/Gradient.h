#pragma once

#include <tuple>
#include <vector>

#include "host/math/Color.h"
#include "host/reflect/Fields.h"

namespace host {

struct GradientColorKey {
    host::Color Color{1, 1, 1, 1};  // alpha ignored
    float Time = 0;                 // 0..1

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(GradientColorKey, Color), ZORVAN_FIELD(GradientColorKey, Time));
    }
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float Alpha = 1;
    float Time = 0;  // 0..1

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(GradientAlphaKey, Alpha), ZORVAN_FIELD(GradientAlphaKey, Time));
    }
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

// A colour ramp over 0..1 (a trail from head to tail, a particle over its life): colour and alpha
// keys, each sorted by time, blended linearly and held beyond the first and last key. No colour
// keys read white, no alpha keys read opaque.
struct Gradient {
    std::vector<GradientColorKey> ColorKeys;
    std::vector<GradientAlphaKey> AlphaKeys;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(Gradient, ColorKeys), ZORVAN_FIELD(Gradient, AlphaKeys));
    }
    friend bool operator==(const Gradient&, const Gradient&) = default;

    bool Empty() const { return ColorKeys.empty() && AlphaKeys.empty(); }
    Color Evaluate(float t) const;
    // Two keys each: from `a` at 0 to `b` at 1.
    static Gradient Between(const Color& a, const Color& b);
};

}  // namespace host
