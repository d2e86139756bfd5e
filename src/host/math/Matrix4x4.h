#pragma once

#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/math/Vector4.h"

namespace host {

// A 4x4 float matrix, column-major (element (row, col) at m[col * 4 + row]) so Data() goes to
// OpenGL untransposed. Points are columns: M * v. Default-constructs to the identity.
//
// Frames: world and camera space are left-handed (x right, y up, z forward). OpenGL wants a
// right-handed eye space looking down -z, so View() negates z after the inverse camera pose, and
// Perspective()/Ortho() are the usual OpenGL projections to clip space (depth -1..1).
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static constexpr Matrix4x4 Identity() { return {}; }
    static constexpr Matrix4x4 Zero() { return {Vector4{}, Vector4{}, Vector4{}, Vector4{}}; }
    // Scales, then rotates, then translates.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v) { return TRS(v, Quaternion::Identity(), Vector3::One()); }
    static Matrix4x4 Rotate(const Quaternion& q) { return TRS(Vector3::Zero(), q, Vector3::One()); }
    static Matrix4x4 Scale(const Vector3& s) { return TRS(Vector3::Zero(), Quaternion::Identity(), s); }

    // OpenGL projections; fovY in degrees.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Camera-to-world pose of a camera at from looking at to (like a node's LocalToWorld).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up = Vector3::Up());
    // World to OpenGL eye space for a camera with this pose (unit scale).
    static Matrix4x4 View(const Vector3& position, const Quaternion& rotation);

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    constexpr const float* Data() const { return m; }

    constexpr Vector4 GetColumn(int i) const { return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]}; }
    constexpr Vector4 GetRow(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
    constexpr void SetColumn(int i, const Vector4& c) {
        m[i * 4] = c.x;
        m[i * 4 + 1] = c.y;
        m[i * 4 + 2] = c.z;
        m[i * 4 + 3] = c.w;
    }
    constexpr void SetRow(int i, const Vector4& r) {
        m[i] = r.x;
        m[4 + i] = r.y;
        m[8 + i] = r.z;
        m[12 + i] = r.w;
    }
    constexpr Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Rotation of an affine TRS matrix (from its z and y columns).
    Quaternion Rotation() const;
    // Column lengths of the 3x3 part.
    Vector3 LossyScale() const;

    // Full projective transform, divided by w.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform (bottom row ignored): the fast path for poses.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction transform by the 3x3 part (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    float Determinant() const;
    // General inverse; a singular matrix gives the zero matrix.
    Matrix4x4 Inverse() const;
    constexpr Matrix4x4 Transpose() const {
        Matrix4x4 t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                t.m[r * 4 + c] = m[c * 4 + r];
        return t;
    }
};

constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r = Matrix4x4::Zero();
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}
constexpr bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

}  // namespace host
