/*
 * Checks a value or an element count against a field's declared range and returns the complaint as
 * text, where an empty string means it fits.
 */
#include "host/Reflect.h"

#include <fmt/format.h>

#include <cmath>

namespace host {

std::string RangeProblem(const FieldRange& range, double value) {
    if (range.finite && !std::isfinite(value)) return fmt::format("must be a finite number, got {}", value);
    // The comparisons are negated so that NaN fails a bound; value < min would let it pass. With
    // minOpen the minimum itself is too low: 0 fails against an open minimum of 0.
    const bool low = range.hasMin && (range.minOpen ? !(value > range.min) : !(value >= range.min));
    const bool high = range.hasMax && !(value <= range.max);
    if (!low && !high) return {};
    if (range.hasMin && range.hasMax)
        return fmt::format("must be from {} to {}, got {}", range.min, range.max, value);
    if (low)
        return fmt::format("must be {} {}, got {}", range.minOpen ? "greater than" : "at least", range.min,
                           value);
    return fmt::format("must be at most {}, got {}", range.max, value);
}

std::string CountProblem(const FieldRange& range, std::size_t count, std::string_view what) {
    if (count >= range.minCount) return {};
    // A minimum of 2 with "item" and no elements reads "needs at least 2 items, got 0"; a minimum
    // of 1 drops the s.
    return fmt::format("needs at least {} {}{}, got {}", range.minCount, what, range.minCount == 1 ? "" : "s",
                       count);
}

}  // namespace host
