/*
 * Gives the math tests readable values in failure messages and two tolerance checks to use inside
 * EXPECT_TRUE. Each check measures one difference, compares it with the tolerance and, on failure,
 * prints both operands through the PrintTo overloads.
 */
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "host/math/Math.h"

// Readable failure output and tolerance checks for the math types.
namespace host {
// These overloads must stay in the namespace of the math types, because GoogleTest finds PrintTo
// by argument-dependent lookup.
inline void PrintTo(const Vector2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vector3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Quaternion& q, std::ostream* os) {
    *os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
}  // namespace host

inline testing::AssertionResult Near(const host::Vector3& a, const host::Vector3& b, float tol = 1e-5f) {
    const float d = host::Distance(a, b);
    // The limit is inclusive, and a NaN distance fails the comparison and so reports a failure.
    if (d <= tol) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << testing::PrintToString(a) << " vs " << testing::PrintToString(b) << " differ by " << d;
}

// Same rotation (q and -q count as equal).
inline testing::AssertionResult SameRotation(const host::Quaternion& a, const host::Quaternion& b,
                                             float tolDeg = 1e-3f) {
    const float d = host::Angle(a, b);
    if (d <= tolDeg) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(a) << " vs " << testing::PrintToString(b)
                                       << " differ by " << d << " deg";
}
