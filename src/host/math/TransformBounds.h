#pragma once

#include "host/math/Bounds.h"
#include "host/math/Mathf.h"
#include "host/math/Matrix4x4.h"

namespace host {

// The world box around a local box carried by an affine matrix (the box of its eight corners).
inline Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    Bounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    const Vector3& e = local.extents;
    out.extents = {Mathf::Abs(m.m[0]) * e.x + Mathf::Abs(m.m[4]) * e.y + Mathf::Abs(m.m[8]) * e.z,
                   Mathf::Abs(m.m[1]) * e.x + Mathf::Abs(m.m[5]) * e.y + Mathf::Abs(m.m[9]) * e.z,
                   Mathf::Abs(m.m[2]) * e.x + Mathf::Abs(m.m[6]) * e.y + Mathf::Abs(m.m[10]) * e.z};
    return out;
}

}  // namespace host
