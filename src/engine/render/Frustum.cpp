/*
 * Turns a view-projection matrix into six planes and tests boxes and spheres against them. Both
 * tests reject a volume only when it lies wholly behind one plane, and rely on the inward-facing
 * unit normals FromMatrix produces.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace engine {

using host::Vector3;
using host::Vector4;

Frustum Frustum::FromMatrix(const host::Matrix4x4& m) {
    const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    auto add = [](const Vector4& a, const Vector4& b) {
        return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    };
    auto sub = [](const Vector4& a, const Vector4& b) {
        return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    };
    Frustum f;
    f.planes = {add(r3, r0), sub(r3, r0), add(r3, r1), sub(r3, r1), add(r3, r2), sub(r3, r2)};
    for (Vector4& p : f.planes) {
        const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // Unit normals make plane results true distances, which IntersectsSphere compares with a
        // radius. A zero normal stays undivided.
        if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
    }
    return f;
}

bool Frustum::Intersects(const host::Bounds& box) const {
    const Vector3& c = box.center;
    const Vector3& e = box.extents;
    for (const Vector4& p : planes) {
        const float d = p.x * c.x + p.y * c.y + p.z * c.z + p.w;
        // The box's reach along the normal: normal (0.6, 0.8, 0) with extents (1, 2, 3) gives 0.6
        // + 1.6 = 2.2.
        const float r = std::fabs(p.x) * e.x + std::fabs(p.y) * e.y + std::fabs(p.z) * e.z;
        if (d + r < 0) return false;
    }
    return true;
}

bool Frustum::IntersectsSphere(const host::Vector3& c, float radius) const {
    for (const Vector4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
}

}  // namespace engine
