#pragma once

#include <cmath>

#include "host/math/Mathf.h"
#include "host/math/Vector3.h"

namespace host {

// A rotation as a unit quaternion (x, y, z: axis times sin(angle/2); w: cos(angle/2)).
// Default-constructs to the identity. In the left-handed frame a positive angle about Up turns
// Forward towards Right, about Forward turns Right towards Up, about Right turns Up towards Forward.
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float qx, float qy, float qz, float qw) : x(qx), y(qy), z(qz), w(qw) {}

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

    // angle in degrees about axis (normalized here; a zero axis gives the identity).
    static Quaternion AngleAxis(float angleDeg, const Vector3& axis);
    // Roll z about Forward first, then pitch x about Right, then yaw y about Up: q = yaw * pitch * roll.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
    // Forward (z) along forward, up as close to up as possible. Identity for a zero forward; when
    // forward is parallel to up the shortest turn from Forward is used.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
    // Shortest turn taking the direction of from onto that of to; identity if either is zero.
    // Opposite directions turn 180 degrees about a fixed perpendicular (Up for Forward/Back).
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

    // Euler angles of the convention above, each in 0..360; pitch lies in 0..90 or 270..360.
    // At pitch +-90 yaw and roll are one degree of freedom: roll comes back as 0.
    Vector3 EulerAngles() const;
    // Angle in 0..360 degrees about a unit axis (Right for the identity).
    void ToAngleAxis(float& angleDeg, Vector3& axis) const;

    Quaternion Normalized() const;
};

constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q.
constexpr Vector3 operator*(const Quaternion& q, const Vector3& v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Cross(u, v);
    return v + q.w * t + Cross(u, t);
}

// The same rotation with all signs flipped.
constexpr Quaternion operator-(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

constexpr float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// The conjugate: rotations are unit quaternions.
constexpr Quaternion Inverse(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, q.w};
}
// Unit length; a (near) zero quaternion becomes the identity.
inline Quaternion Normalize(const Quaternion& q) {
    return q.Normalized();
}

// Angle in degrees (0..180) of the turn from a to b.
float Angle(const Quaternion& a, const Quaternion& b);

// Spherical interpolation along the shorter arc; t clamped unless Unclamped.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
inline Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}
// Component blend along the shorter arc, then normalized. Cheaper than Slerp, uneven in speed.
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
inline Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
// Turns from towards to by at most maxDegreesDelta, landing on to.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

inline bool Approximately(const Quaternion& a, const Quaternion& b, float maxDegrees = 1e-3f) {
    return Angle(a, b) <= maxDegrees;
}

}  // namespace host
