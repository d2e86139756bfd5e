#pragma once

#include "host/math/Vector3.h"

struct VectorExtentions {
    // The vector flattened onto the ground plane.
    static host::Vector3 ZeroHeight(const host::Vector3& v);

    // A follower for a moving target: with k = time * speed the start-up offset decays by e^-k per
    // call and a target moving at constant velocity is then followed at the fixed offset
    // velocity / speed, however long it moves. k must not be 0.
    static host::Vector3 SuperSmoothLerp(const host::Vector3& currentPos, const host::Vector3& targetOldPos,
                                         const host::Vector3& targetCurrentPos, float time, float speed);
};
