#pragma once

#include <array>

#include "host/math/Bounds.h"
#include "host/math/Matrix4x4.h"
#include "host/math/Vector3.h"
#include "host/math/Vector4.h"

namespace engine {

// The six planes of a view volume, from an OpenGL view-projection matrix. A plane (n, d) keeps the
// points with Dot(n, p) + d >= 0 inside.
struct Frustum {
    std::array<host::Vector4, 6> planes{};  // left, right, bottom, top, near, far

    static Frustum FromMatrix(const host::Matrix4x4& viewProjection);
    // Conservative: a box near a corner may pass although it lies just outside.
    bool Intersects(const host::Bounds& box) const;
    bool IntersectsSphere(const host::Vector3& center, float radius) const;
};

}  // namespace engine
