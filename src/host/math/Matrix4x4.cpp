/*
 * Builds transform, projection and view matrices and takes them apart again. Storage is column by
 * column, with the translation in m[12] to m[14], while the (row, column) accessor is used where
 * the textbook layout reads better. Projections and View follow OpenGL conventions: the camera
 * looks down -z and depth ends up in -1..1. Determinant and Inverse share one double-precision
 * cofactor routine.
 */
#include "host/math/Matrix4x4.h"

#include <cmath>

namespace host {

// Each of the first three columns is a rotated unit axis times its scale, so a point is scaled
// first, then rotated, then moved. The formula expects a unit quaternion; another length would
// distort the axes. For a 90 degree turn about y, yy and wy are both 0.5, so column 0 becomes (0,
// 0, -1) and +x maps to -z.
Matrix4x4 Matrix4x4::TRS(const Vector3& p, const Quaternion& q, const Vector3& s) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = 2 * (xy + wz) * s.x;
    r.m[2] = 2 * (xz - wy) * s.x;
    r.m[3] = 0;
    r.m[4] = 2 * (xy - wz) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = 2 * (yz + wx) * s.y;
    r.m[7] = 0;
    r.m[8] = 2 * (xz + wy) * s.z;
    r.m[9] = 2 * (yz - wx) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = p.x;
    r.m[13] = p.y;
    r.m[14] = p.z;
    r.m[15] = 1;
    return r;
}

// The planes are positive distances in front of the camera and must differ. With near 1 and far 3
// the depth row is (-2, -3): z = -1 gives -1 over w = 1, so depth -1, and z = -3 gives 3 over w =
// 3, so depth 1.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r = Zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Puts -z into w, so the later divide by w shrinks things with distance.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Entries not assigned below keep their default-constructed values, so this relies on the
    // default being the identity.
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    // Shifts the middle of the range to 0: for left 0 and right 200 the scale is 0.01 and the
    // offset -1, so x = 200 lands on 1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// Gives the placement of an object at from that faces to, not a camera's view matrix; View builds
// that inverse kind of map.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
}

Matrix4x4 Matrix4x4::View(const Vector3& position, const Quaternion& rotation) {
    // Rows are the camera axes (the transposed rotation), z negated for OpenGL's -z view direction.
    const Vector3 r = rotation * Vector3::Right();
    const Vector3 u = rotation * Vector3::Up();
    const Vector3 f = rotation * Vector3::Forward();
    Matrix4x4 v;
    // The last column is minus the position measured along each axis, which moves the camera to
    // the origin. The forward row is negated as a whole, so its dot product turns positive.
    v.SetRow(0, {r.x, r.y, r.z, -Dot(r, position)});
    v.SetRow(1, {u.x, u.y, u.z, -Dot(u, position)});
    v.SetRow(2, {-f.x, -f.y, -f.z, Dot(f, position)});
    v.SetRow(3, {0, 0, 0, 1});
    return v;
}

// Only the z and y columns are read, so a mirrored x axis does not show in the result.
Quaternion Matrix4x4::Rotation() const {
    const Vector4 f = GetColumn(2);
    const Vector4 u = GetColumn(1);
    return Quaternion::LookRotation(f.XYZ(), u.XYZ());
}

// Column lengths cannot carry a sign: a scale of -2 reads back as 2.
Vector3 Matrix4x4::LossyScale() const {
    return {GetColumn(0).XYZ().Magnitude(), GetColumn(1).XYZ().Magnitude(), GetColumn(2).XYZ().Magnitude()};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    // w = 1 lets the translation take part. Dividing by the resulting w changes nothing for a TRS
    // matrix, where it is 1, but completes a perspective projection.
    const Vector4 r = *this * Vector4{p, 1.0f};
    const float invW = 1.0f / r.w;
    return {r.x * invW, r.y * invW, r.z * invW};
}

namespace {

// Cofactor expansion in double: one pass gives both the determinant and the adjugate.
bool Invert(const float* src, double* inv, double& det) {
    // Widening first keeps products of up to four finite floats within range and limits rounding
    // loss where the terms cancel.
    double a[16];
    for (int i = 0; i < 16; ++i)
        a[i] = src[i];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors of a[0] to a[3], found above in inv[0], inv[4], inv[8] and inv[12].
    det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    return det != 0 && std::isfinite(det);
}

}  // namespace

float Matrix4x4::Determinant() const {
    double inv[16], det;
    // The returned flag can be ignored because det is set before it is tested.
    Invert(m, inv, det);
    return static_cast<float>(det);
}

Matrix4x4 Matrix4x4::Inverse() const {
    double inv[16], det;
    // A matrix that cannot be inverted yields all zeros, which callers can test for.
    if (!Invert(m, inv, det)) return Zero();
    // For a uniform scale of 2, det is 8 and inv[0] is 4, so m[0] becomes 0.5.
    const double s = 1.0 / det;
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = static_cast<float>(inv[i] * s);
    return r;
}

}  // namespace host
