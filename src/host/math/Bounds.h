#pragma once

#include "host/math/Mathf.h"
#include "host/math/Ray.h"
#include "host/math/Vector3.h"

namespace host {

// An axis-aligned box from its centre and half size. Note the constructor takes the full size.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static constexpr Bounds FromMinMax(const Vector3& min, const Vector3& max) {
        Bounds b;
        b.SetMinMax(min, max);
        return b;
    }

    constexpr Vector3 Size() const { return extents * 2.0f; }
    constexpr void SetSize(const Vector3& size) { extents = size * 0.5f; }
    constexpr Vector3 Min() const { return center - extents; }
    constexpr Vector3 Max() const { return center + extents; }
    constexpr void SetMinMax(const Vector3& min, const Vector3& max) {
        extents = (max - min) * 0.5f;
        center = min + extents;
    }

    constexpr void Encapsulate(const Vector3& p) { SetMinMax(host::Min(Min(), p), host::Max(Max(), p)); }
    constexpr void Encapsulate(const Bounds& b) {
        Encapsulate(b.center - b.extents);
        Encapsulate(b.center + b.extents);
    }
    // Grows the size (not the extents) by amount on every axis.
    constexpr void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    constexpr void Expand(const Vector3& amount) { extents += amount * 0.5f; }

    // Faces count as inside.
    constexpr bool Contains(const Vector3& p) const {
        const Vector3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // Touching boxes intersect.
    constexpr bool Intersects(const Bounds& b) const {
        const Vector3 lo = Min(), hi = Max(), blo = b.Min(), bhi = b.Max();
        return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z &&
               hi.z >= blo.z;
    }
    // The point itself when inside.
    constexpr Vector3 ClosestPoint(const Vector3& p) const {
        const Vector3 lo = Min(), hi = Max();
        return {Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z)};
    }
    // Squared distance from p to the box, 0 inside.
    constexpr float SqrDistance(const Vector3& p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }

    // Slab test. On a hit, distance is where the ray enters (0 when it starts inside).
    bool IntersectRay(const Ray& ray, float& distance) const {
        const Vector3 lo = Min(), hi = Max();
        float tmin = 0.0f;
        float tmax = Mathf::Infinity;
        for (int i = 0; i < 3; ++i) {
            const float o = ray.origin[i], d = ray.direction[i];
            if (d == 0) {
                if (o < lo[i] || o > hi[i]) return false;
                continue;
            }
            float t0 = (lo[i] - o) / d;
            float t1 = (hi[i] - o) / d;
            if (t0 > t1) {
                const float t = t0;
                t0 = t1;
                t1 = t;
            }
            tmin = Mathf::Max(tmin, t0);
            tmax = Mathf::Min(tmax, t1);
            if (tmin > tmax) return false;
        }
        distance = tmin;
        return true;
    }
    bool IntersectRay(const Ray& ray) const {
        float d;
        return IntersectRay(ray, d);
    }
};

constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
}
constexpr bool operator!=(const Bounds& a, const Bounds& b) {
    return !(a == b);
}

}  // namespace host
