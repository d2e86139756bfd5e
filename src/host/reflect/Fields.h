#pragma once

// What a class needs to list its authored fields. Light on purpose: every data class includes it.
// The visitors that load, save, clone and hash the fields are in host/Reflect.h, which only the
// .cpp files that run them include.

#include <cstddef>
#include <string_view>
#include <tuple>

namespace host {

// The values of a field that make sense. The loader checks every listed field against its range,
// so a class gets its checks by declaring them beside the field. For lists the value bounds hold
// for every element; for curves, `minCount` counts keys.
struct FieldRange {
    bool finite = false;  // no NaN, no infinity
    bool hasMin = false;
    bool minOpen = false;  // the minimum itself is not allowed
    double min = 0;
    bool hasMax = false;
    double max = 0;
    std::size_t minCount = 0;  // lists and curves: at least this many elements
    bool notAllZero = false;   // lists: at least one element is not 0

    constexpr bool Any() const { return finite || hasMin || hasMax || minCount > 0 || notAllZero; }
};

// One authored field of a class: its name as written in data files, the member it maps to and the
// values it accepts.
template <class C, class M>
struct FieldInfo {
    std::string_view name;
    M C::*member;
    FieldRange range{};

    constexpr FieldInfo(std::string_view n, M C::*m) : name(n), member(m) {}

    constexpr FieldInfo Finite() const {
        FieldInfo f = *this;
        f.range.finite = true;
        return f;
    }
    // Finite and greater than 0.
    constexpr FieldInfo Positive() const {
        FieldInfo f = Finite();
        f.range.hasMin = true;
        f.range.minOpen = true;
        f.range.min = 0;
        return f;
    }
    // Finite and at least `lo`.
    constexpr FieldInfo AtLeast(double lo) const {
        FieldInfo f = Finite();
        f.range.hasMin = true;
        f.range.minOpen = false;
        f.range.min = lo;
        return f;
    }
    // Finite, from `lo` to `hi` inclusive.
    constexpr FieldInfo Between(double lo, double hi) const {
        FieldInfo f = AtLeast(lo);
        f.range.hasMax = true;
        f.range.max = hi;
        return f;
    }
    constexpr FieldInfo MinCount(std::size_t n) const {
        FieldInfo f = *this;
        f.range.minCount = n;
        return f;
    }
    constexpr FieldInfo NotAllZero() const {
        FieldInfo f = *this;
        f.range.notAllZero = true;
        return f;
    }
};

template <class... F>
constexpr auto FieldList(F... fields) {
    return std::tuple<F...>(fields...);
}

}  // namespace host

// A field listed in Fields(): ZORVAN_FIELD(CarController, MaxRPM), optionally with its range:
// ZORVAN_FIELD(RigidBody, mass).Between(1e-3, 1e7). The data name is the member name.
#define ZORVAN_FIELD(Class, Name) ::host::FieldInfo<Class, decltype(Class::Name)>(#Name, &Class::Name)

// Inside a small value type: reflect it as its single inner member (a Layer {int value} is
// stored as a plain int).
#define ZORVAN_REFLECT_AS(Class, Member)      \
    static constexpr auto ReflectedMember() { \
        return &Class::Member;                \
    }
