/*
 * Vector helpers for flattening a vector and for smoothed following.
 */
#include "foundation/VectorExtentions.h"

#include <cmath>

host::Vector3 VectorExtentions::ZeroHeight(const host::Vector3& v) {
    return {v.x, 0, v.z};
}

host::Vector3 VectorExtentions::SuperSmoothLerp(const host::Vector3& currentPos,
                                                const host::Vector3& targetOldPos,
                                                const host::Vector3& targetCurrentPos, float time,
                                                float speed) {
    // With a still target at 10, a follower at 0 and k = 1, f is 0 and the result is 10 - 10 *
    // e^-1, about 6.32.
    const float k = time * speed;
    const host::Vector3 f = (targetCurrentPos - targetOldPos) / k;
    return targetCurrentPos - f + (currentPos - targetOldPos + f) * std::exp(-k);
}
