#pragma once

#include <cstdint>

// Small numeric helpers the vehicle code shares. Everything here is exact and deterministic.
struct MathExtentions {
    // Wraps into minValue..maxValue inclusive (a range of maxValue - minValue + 1 values).
    // An empty range (maxValue < minValue) gives minValue.
    static int Repeat(int value, int minValue, int maxValue);
    // Wraps into [minValue, maxValue). A range that is not positive, or a value that is not finite,
    // gives minValue rather than spinning forever.
    static float Repeat(float value, float minValue, float maxValue);

    static float Abs(float value);
    static int Abs(int value);

    static float Clamp(float value);  // 0..1
    static float Clamp(float value, float minValue, float maxValue);
    static float AbsClamp(float value);  // |value| in 0..1
    static float AbsClamp(float value, float minValue, float maxValue);

    // Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4); saturates at the int range.
    static int ToInt(float value);

    // Packs -1..1 into a byte around 128: -1 -> 0, 0 -> 128, 0.5 -> 192, 1 -> 255.
    static std::uint8_t ToByte01(float value);
    // The inverse of ToByte01: 0 -> -1, 128 -> 0, 255 -> 127/128.
    static float ToFloat01(std::uint8_t value);
};
