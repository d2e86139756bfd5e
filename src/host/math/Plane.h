#pragma once

#include "host/math/Mathf.h"
#include "host/math/Ray.h"
#include "host/math/Vector3.h"

namespace host {

// The points p with Dot(normal, p) + distance = 0; normal is unit length. The positive side is
// the one the normal points to. A default Plane is the ground, y = 0 facing up.
struct Plane {
    Vector3 normal = Vector3::Up();
    float distance = 0;

    constexpr Plane() = default;
    Plane(const Vector3& inNormal, float d) : normal(inNormal.Normalized()), distance(d) {}
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(inNormal.Normalized()), distance(-Dot(normal, inPoint)) {}
    // Through three points, normal along Cross(b - a, c - a).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c)
        : normal(Cross(b - a, c - a).Normalized()), distance(-Dot(normal, a)) {}

    // Signed: positive on the normal's side.
    constexpr float GetDistanceToPoint(const Vector3& p) const { return Dot(normal, p) + distance; }
    constexpr bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }
    constexpr bool SameSide(const Vector3& a, const Vector3& b) const { return GetSide(a) == GetSide(b); }
    constexpr Vector3 ClosestPointOnPlane(const Vector3& p) const {
        return p - normal * GetDistanceToPoint(p);
    }
    constexpr Plane Flipped() const {
        Plane f;
        f.normal = -normal;
        f.distance = -distance;
        return f;
    }

    // True when the ray meets the plane ahead of its origin; enter is the distance along the ray.
    // A ray parallel to the plane gives false with enter 0; one pointing away gives false with a
    // negative enter (the hit behind the origin).
    bool Raycast(const Ray& ray, float& enter) const {
        const float vdot = Dot(ray.direction, normal);
        const float ndot = -Dot(ray.origin, normal) - distance;
        if (Mathf::Approximately(vdot, 0.0f)) {
            enter = 0;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0;
    }
};

}  // namespace host
