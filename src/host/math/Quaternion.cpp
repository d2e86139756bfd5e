#include "host/math/Quaternion.h"

#include <cmath>

namespace host {

namespace {

constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Degrees from atan2 into 0..360, without a 360 that float rounding could produce, and without -0.
float Wrap360(double deg) {
    if (deg < 0) deg += 360.0;
    float f = static_cast<float>(deg);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;
    return f;
}

// A unit vector perpendicular to the unit vector v, chosen the same way every time.
Vector3 AnyPerpendicular(const Vector3& v) {
    return Cross(v, Mathf::Abs(v.x) < 0.9f ? Vector3::Right() : Vector3::Up()).Normalized();
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angleDeg, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    if (n.SqrMagnitude() == 0) return Identity();
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    // yaw * pitch * roll, multiplied out.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::EulerAngles() const {
    // Double here: near pitch +-90 the yaw and roll come from small differences.
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n == 0) return {};
    qx /= n;
    qy /= n;
    qz /= n;
    qw /= n;
    // Rotation matrix entries m[row][col] of R = Ry * Rx * Rz.
    const double m00 = 1 - 2 * (qy * qy + qz * qz);
    const double m02 = 2 * (qx * qz + qw * qy);
    const double m10 = 2 * (qx * qy + qw * qz);
    const double m11 = 1 - 2 * (qx * qx + qz * qz);
    const double m12 = 2 * (qy * qz - qw * qx);
    const double m20 = 2 * (qx * qz - qw * qy);
    const double m22 = 1 - 2 * (qx * qx + qy * qy);
    const double sinPitch = -m12;
    const double cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    const double pitch = std::atan2(sinPitch, cosPitch);
    double yaw, roll;
    if (cosPitch > 1e-6) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the whole turn about the vertical into yaw.
        yaw = std::atan2(-m20, m00);
        roll = 0;
    }
    return {Wrap360(pitch * kRad2DegD), Wrap360(yaw * kRad2DegD), Wrap360(roll * kRad2DegD)};
}

void Quaternion::ToAngleAxis(float& angleDeg, Vector3& axis) const {
    const Quaternion q = Normalized();
    const Vector3 v{q.x, q.y, q.z};
    const float s = v.Magnitude();
    angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    axis = s > 1e-7f ? v / s : Vector3::Right();
}

Quaternion Quaternion::Normalized() const {
    const float m = std::sqrt(Dot(*this, *this));
    if (m < 1e-5f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return Identity();
    // The half-way vector gives the half angle directly and stays accurate for tiny turns.
    const Vector3 h = a + b;
    const float hm = h.Magnitude();
    if (hm < 1e-6f) {
        const Vector3 axis = AnyPerpendicular(a);
        return {axis.x, axis.y, axis.z, 0};
    }
    const Vector3 hn = h / hm;
    const Vector3 c = Cross(a, hn);
    return Quaternion{c.x, c.y, c.z, Dot(a, hn)}.Normalized();
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0) return Identity();
    Vector3 r = Cross(up.Normalized(), f);
    const float rm = r.Magnitude();
    if (rm < 1e-6f) return FromToRotation(Vector3::Forward(), f);
    r = r / rm;
    const Vector3 u = Cross(f, r);
    // Basis columns (r, u, f) to quaternion, branching on the largest diagonal for accuracy.
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // For unit 4-vectors at angle phi, atan2(|a - b|, |a + b|) = phi / 2 and the turn is 2 phi.
    // Unlike acos of the dot product this is exact near zero and gives 0 for equal inputs.
    const Quaternion e = Dot(a, b) < 0 ? -b : b;
    const float dx = a.x - e.x, dy = a.y - e.y, dz = a.z - e.z, dw = a.w - e.w;
    const float sx = a.x + e.x, sy = a.y + e.y, sz = a.z + e.z, sw = a.w + e.w;
    const float diff = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
    const float sum = std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw);
    return 4.0f * std::atan2(diff, sum) * Mathf::Rad2Deg;
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion e = b;
    float d = Dot(a, b);
    if (d < 0) {
        e = -b;
        d = -d;
    }
    float wa, wb;
    if (d > 0.9995f) {
        // Nearly the same: sin(theta) is too small to divide by, and the chord is the arc.
        wa = 1.0f - t;
        wb = t;
    } else {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quaternion{wa * a.x + wb * e.x, wa * a.y + wb * e.y, wa * a.z + wb * e.z, wa * a.w + wb * e.w}
        .Normalized();
}

Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion e = Dot(a, b) < 0 ? -b : b;
    return Quaternion{a.x + (e.x - a.x) * t, a.y + (e.y - a.y) * t, a.z + (e.z - a.z) * t,
                      a.w + (e.w - a.w) * t}
        .Normalized();
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0) return to;
    if (maxDegreesDelta >= angle) return to;
    return SlerpUnclamped(from, to, maxDegreesDelta / angle);
}

}  // namespace host
