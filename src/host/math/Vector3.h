#pragma once

#include <cmath>

#include "host/math/Mathf.h"
#include "host/math/Vector2.h"

namespace host {

// A 3-D vector in the world frame: x right, y up, z forward (left-handed). Fields default to zero.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    constexpr Vector3(float vx, float vy) : x(vx), y(vy) {}
    explicit constexpr Vector3(const Vector2& v, float vz = 0) : x(v.x), y(v.y), z(vz) {}

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Down() { return {0, -1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Back() { return {0, 0, -1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Left() { return {-1, 0, 0}; }

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vector2 XY() const { return {x, y}; }
    constexpr Vector2 XZ() const { return {x, z}; }

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Below 1e-5 in length the direction is meaningless: zero comes back.
    Vector3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
    }
    void Normalize() { *this = Normalized(); }

    constexpr Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(const Vector3& a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(const Vector3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, const Vector3& a) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator/(const Vector3& a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}
constexpr bool operator==(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const Vector3& a, const Vector3& b) {
    return !(a == b);
}

constexpr float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The usual component formula. In this left-handed frame Cross(Forward, Right) = Up.
constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Magnitude();
}
constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}
constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}
constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Steps at most maxDistanceDelta along the straight line and stops on target.
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sq = d.SqrMagnitude();
    if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

inline Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sq = v.SqrMagnitude();
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

// Unsigned angle in degrees, 0 when either vector is zero. atan2(|a x b|, a . b) stays exact for
// small angles where acos of a dot product would not; double keeps extreme lengths in range.
inline float Angle(const Vector3& from, const Vector3& to) {
    const double ax = from.x, ay = from.y, az = from.z;
    const double bx = to.x, by = to.y, bz = to.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double c = std::sqrt(cx * cx + cy * cy + cz * cz);
    const double d = ax * bx + ay * by + az * bz;
    return static_cast<float>(std::atan2(c, d) * (180.0 / 3.14159265358979323846));
}

// Negative when axis . (from x to) < 0. About Up, turning Forward towards Right is positive
// (clockwise seen from above).
inline float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

// Zero when onNormal is zero.
inline Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sq = Dot(onNormal, onNormal);
    if (sq < Mathf::Epsilon) return {};
    return onNormal * (Dot(v, onNormal) / sq);
}
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}
constexpr Vector3 Reflect(const Vector3& inDirection, const Vector3& normal) {
    return inDirection - 2.0f * Dot(normal, inDirection) * normal;
}

// Turns the direction spherically and blends the length linearly; t is clamped unless Unclamped.
// Opposite directions turn through a fixed perpendicular, so the path is still deterministic.
inline Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    const float la = a.Magnitude();
    const float lb = b.Magnitude();
    if (la < 1e-5f || lb < 1e-5f) return LerpUnclamped(a, b, t);
    const Vector3 ua = a / la;
    const Vector3 ub = b / lb;
    const float d = Dot(ua, ub);
    Vector3 k = Cross(ua, ub);
    const float s = k.Magnitude();
    float theta;
    if (s < 1e-6f) {
        if (d > 0) return LerpUnclamped(a, b, t);
        k = Cross(ua, Mathf::Abs(ua.x) < 0.9f ? Vector3::Right() : Vector3::Up()).Normalized();
        theta = Mathf::PI;
    } else {
        k = k / s;
        theta = std::atan2(s, d);
    }
    const float angle = theta * t;
    const Vector3 dir = ua * std::cos(angle) + Cross(k, ua) * std::sin(angle);
    return dir * (la + (lb - la) * t);
}
inline Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Within maxDistance of each other (the default matches the usual engine vector equality).
inline bool Approximately(const Vector3& a, const Vector3& b, float maxDistance = 1e-5f) {
    return (a - b).SqrMagnitude() <= maxDistance * maxDistance;
}

}  // namespace host
