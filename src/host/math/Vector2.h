#pragma once

#include <cmath>

#include "host/math/Mathf.h"

namespace host {

// A 2-D vector (screen and UI space, texture coordinates, stick input). Fields default to zero.
struct Vector2 {
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float vx, float vy) : x(vx), y(vy) {}

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
    static constexpr Vector2 Up() { return {0, 1}; }
    static constexpr Vector2 Down() { return {0, -1}; }
    static constexpr Vector2 Right() { return {1, 0}; }
    static constexpr Vector2 Left() { return {-1, 0}; }

    constexpr float& operator[](int i) { return i == 0 ? x : y; }
    constexpr float operator[](int i) const { return i == 0 ? x : y; }

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Below 1e-5 in length the direction is meaningless: zero comes back.
    Vector2 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
    }
    void Normalize() { *this = Normalized(); }

    constexpr Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
};

constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator-(const Vector2& a) {
    return {-a.x, -a.y};
}
constexpr Vector2 operator*(const Vector2& a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, const Vector2& a) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator/(const Vector2& a, float s) {
    return {a.x / s, a.y / s};
}
constexpr bool operator==(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}

constexpr float Dot(const Vector2& a, const Vector2& b) {
    return a.x * b.x + a.y * b.y;
}
// z of the 3-D cross product: positive when b lies counter-clockwise of a.
constexpr float Cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}
inline float Distance(const Vector2& a, const Vector2& b) {
    return (a - b).Magnitude();
}
constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vector2 Min(const Vector2& a, const Vector2& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
}
constexpr Vector2 Max(const Vector2& a, const Vector2& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
}
constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
constexpr Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

inline Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 d = target - current;
    const float sq = d.SqrMagnitude();
    if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

inline Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

// Unsigned angle in degrees, 0 when either vector is zero. atan2 keeps small angles exact where
// acos of a dot product would not; double keeps extreme lengths from overflowing.
inline float Angle(const Vector2& from, const Vector2& to) {
    const double c = static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x;
    const double d = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y;
    return static_cast<float>(std::atan2(std::fabs(c), d) * (180.0 / 3.14159265358979323846));
}

// Counter-clockwise positive (x right, y up).
inline float SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Mathf::Sign(Cross(from, to));
}

inline Vector2 Reflect(const Vector2& inDirection, const Vector2& normal) {
    return inDirection - 2.0f * Dot(normal, inDirection) * normal;
}

// The vector turned 90 degrees counter-clockwise.
constexpr Vector2 Perpendicular(const Vector2& v) {
    return {-v.y, v.x};
}

// Within maxDistance of each other (the default matches the usual engine vector equality).
inline bool Approximately(const Vector2& a, const Vector2& b, float maxDistance = 1e-5f) {
    return (a - b).SqrMagnitude() <= maxDistance * maxDistance;
}

}  // namespace host
