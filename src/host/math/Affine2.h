#pragma once

#include "host/math/Vector2.h"

namespace host {

// A 2-D affine map (x' = a x + c y + tx, y' = b x + d y + ty): UI nodes place their rectangles on
// the screen with these. Columns are the images of the x and y unit vectors.
struct Affine2 {
    float a = 1, b = 0;  // image of (1, 0)
    float c = 0, d = 1;  // image of (0, 1)
    float tx = 0, ty = 0;

    static constexpr Affine2 Identity() { return {}; }
    static constexpr Affine2 Translation(const Vector2& t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr Affine2 Columns(const Vector2& x, const Vector2& y, const Vector2& t) {
        return {x.x, x.y, y.x, y.y, t.x, t.y};
    }

    constexpr Vector2 Apply(const Vector2& p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    constexpr Vector2 ApplyVector(const Vector2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    constexpr float Determinant() const { return a * d - b * c; }
    // All zeros when the map is singular; callers test Determinant() first.
    constexpr Affine2 Inverse() const {
        const float det = Determinant();
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // No rotation or shear: rectangles stay axis-aligned.
    constexpr bool IsAxisAligned() const { return b == 0 && c == 0; }
};

// (m * n)(p) = m(n(p)).
constexpr Affine2 operator*(const Affine2& m, const Affine2& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

}  // namespace host
