#pragma once

#include <cmath>
#include <limits>

// Scalar helpers with the engine-wide conventions: angles in degrees unless the name says
// otherwise, Lerp clamps its parameter, Sign(0) is +1. Everything is plain IEEE single precision;
// the build forbids contraction into fused multiply-adds so results match across compilers.
namespace host::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float (a denormal), not the machine epsilon.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

constexpr float Abs(float v) {
    return v < 0 ? -v : v;
}
constexpr int Abs(int v) {
    return v < 0 ? -v : v;
}
constexpr float Min(float a, float b) {
    return a < b ? a : b;
}
constexpr int Min(int a, int b) {
    return a < b ? a : b;
}
constexpr float Max(float a, float b) {
    return a > b ? a : b;
}
constexpr int Max(int a, int b) {
    return a > b ? a : b;
}

constexpr float Clamp(float v, float min, float max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}
constexpr int Clamp(int v, int min, int max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// Zero counts as positive.
constexpr float Sign(float v) {
    return v >= 0 ? 1.0f : -1.0f;
}

constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

// 0 for equal ends; works the same way round when a > b.
constexpr float InverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

// Steps by at most maxDelta and lands exactly on target instead of passing it.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + maxDelta * Sign(target - current);
}

// Relative tolerance for large values, a few denormals near zero (so against 0 it means "is 0").
constexpr bool Approximately(float a, float b) {
    return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8);
}

inline float Sqrt(float v) {
    return std::sqrt(v);
}
inline float Sin(float rad) {
    return std::sin(rad);
}
inline float Cos(float rad) {
    return std::cos(rad);
}
inline float Tan(float rad) {
    return std::tan(rad);
}
inline float Asin(float v) {
    return std::asin(v);
}
inline float Acos(float v) {
    return std::acos(v);
}
inline float Atan(float v) {
    return std::atan(v);
}
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
inline float Pow(float v, float p) {
    return std::pow(v, p);
}
inline float Exp(float v) {
    return std::exp(v);
}
inline float Log(float v) {
    return std::log(v);
}
inline float Log(float v, float base) {
    return std::log(v) / std::log(base);
}
inline float Log10(float v) {
    return std::log10(v);
}
inline float Floor(float v) {
    return std::floor(v);
}
inline float Ceil(float v) {
    return std::ceil(v);
}
// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4). remainder() is exact and ignores the
// current rounding mode, so this cannot drift with a changed FPU setting.
inline float Round(float v) {
    if (!std::isfinite(v)) return v;
    return v - std::remainder(v, 1.0f);
}

// Float to int without undefined behaviour: out-of-range values saturate, NaN gives 0.
inline int ToIntSaturated(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
inline int RoundToInt(float v) {
    return ToIntSaturated(Round(v));
}
inline int FloorToInt(float v) {
    return ToIntSaturated(std::floor(v));
}
inline int CeilToInt(float v) {
    return ToIntSaturated(std::ceil(v));
}

// t wrapped into 0..length.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// t bounced back and forth between 0 and length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

// Shortest signed turn from current to target, in -180..180 degrees.
inline float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

// Hermite ease between from and to, t clamped.
constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

// Critically damped spring towards target (the Game Programming Gems 4 approximation of the
// exponential). velocity is the caller's state; smoothTime is roughly the time to reach the
// target; maxSpeed limits the approach speed (pass Infinity for none). Never overshoots.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    if (!(deltaTime > 0)) return current;
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

inline float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed,
                      deltaTime);
}

}  // namespace host::Mathf
