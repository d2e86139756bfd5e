#pragma once

#include "host/math/Vector3.h"

namespace host {

// A half-line. The constructor normalizes the direction; a default Ray has zero direction.
struct Ray {
    Vector3 origin;
    Vector3 direction;

    constexpr Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(d.Normalized()) {}

    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace host
