/*
 * Turns a value or element count that breaks a FieldRange into a message, and one that keeps it
 * into an empty string, which CheckRange in Reflect.h takes as nothing to report. The three number
 * overloads share one template, which tests finiteness first and the bounds second.
 */
#include "host/reflect/Reflect.h"

#include <fmt/format.h>

#include <cmath>

namespace host {

namespace {

// Numbers as files spell them: the value's own shortest form, "NaN" and "Infinity" as strings.
template <class T>
std::string Spelled(T value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return fmt::format("{}", value);
}

// T stays float or double so that the message spells the value in its own precision: 0.1f reads
// 0.1, not its widened digits.
template <class T>
std::string Problem(const FieldRange& range, T value) {
    if (range.finite && !std::isfinite(value))
        return fmt::format("must be a finite number, got {}", Spelled(value));
    const double v = static_cast<double>(value);
    // The comparisons are negated so that NaN, which fails every comparison, breaks whichever
    // bound is set even without `finite`. With min 0, a value of 0 is low only when minOpen is
    // set.
    const bool low = range.hasMin && (range.minOpen ? !(v > range.min) : !(v >= range.min));
    const bool high = range.hasMax && !(v <= range.max);
    if (!low && !high) return {};
    if (range.hasMin && range.hasMax)
        return fmt::format("must be from {} to {}, got {}", range.min, range.max, Spelled(value));
    if (low)
        return fmt::format("must be {} {}, got {}", range.minOpen ? "greater than" : "at least", range.min,
                           Spelled(value));
    return fmt::format("must be at most {}, got {}", range.max, Spelled(value));
}

}  // namespace

std::string RangeProblem(const FieldRange& range, double value) {
    return Problem(range, value);
}

std::string RangeProblem(const FieldRange& range, float value) {
    return Problem(range, value);
}

std::string RangeProblem(const FieldRange& range, std::int64_t value) {
    return Problem(range, static_cast<double>(value));
}

std::string CountProblem(const FieldRange& range, std::size_t count, std::string_view what) {
    if (count >= range.minCount) return {};
    return fmt::format("needs at least {} {}{}, got {}", range.minCount, what, range.minCount == 1 ? "" : "s",
                       count);
}

}  // namespace host
