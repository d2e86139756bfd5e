#include "foundation/MathExtentions.h"

#include <cmath>
#include <cstdlib>

#include "host/math/Mathf.h"

int MathExtentions::Repeat(int value, int minValue, int maxValue) {
    // Same result as adding or subtracting the range until the value fits, without the loop.
    const std::int64_t range = static_cast<std::int64_t>(maxValue) - minValue + 1;
    if (range <= 0) return minValue;
    std::int64_t offset = (static_cast<std::int64_t>(value) - minValue) % range;
    if (offset < 0) offset += range;
    return static_cast<int>(minValue + offset);
}

float MathExtentions::Repeat(float value, float minValue, float maxValue) {
    const float range = maxValue - minValue;
    if (!(range > 0) || !std::isfinite(range) || !std::isfinite(value)) return minValue;
    // Far-off values are brought within a range or two first; stepping from there keeps the
    // rounding of the plain add/subtract definition for the values the game actually passes.
    if (std::fabs(value - minValue) > 16 * range) value = minValue + std::fmod(value - minValue, range);
    for (int guard = 0; value < minValue && guard < 64; ++guard)
        value += range;
    for (int guard = 0; value >= maxValue && guard < 64; ++guard)
        value -= range;
    // Rounding can leave a value bouncing on an edge of a range like [0.1, 1.1).
    if (value < minValue || value >= maxValue) return minValue;
    return value;
}

float MathExtentions::Abs(float value) {
    return std::fabs(value);
}

int MathExtentions::Abs(int value) {
    return std::abs(value);
}

float MathExtentions::Clamp(float value) {
    return host::Mathf::Clamp01(value);
}

float MathExtentions::Clamp(float value, float minValue, float maxValue) {
    return host::Mathf::Clamp(value, minValue, maxValue);
}

float MathExtentions::AbsClamp(float value) {
    return Clamp(std::fabs(value));
}

float MathExtentions::AbsClamp(float value, float minValue, float maxValue) {
    return Clamp(std::fabs(value), minValue, maxValue);
}

int MathExtentions::ToInt(float value) {
    return host::Mathf::RoundToInt(value);
}

std::uint8_t MathExtentions::ToByte01(float value) {
    if (std::isnan(value)) value = 0;
    const float v = Clamp(value, -1.0f, 1.0f) * 128.0f + 128.0f;  // 0..256, truncated below
    const int b = static_cast<int>(v);
    return static_cast<std::uint8_t>(b > 255 ? 255 : b);
}

float MathExtentions::ToFloat01(std::uint8_t value) {
    return (static_cast<float>(value) - 128.0f) * 0.0078125f;
}
