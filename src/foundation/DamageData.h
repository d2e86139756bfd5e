#pragma once

#include "host/math/Vector3.h"

namespace Zorvan {

// One damaging contact, as the damage controller sees it.
struct DamageData {
    host::Vector3 DamagePoint;    // world-space contact point, m
    host::Vector3 DamageForce;    // force attributed to the contact
    host::Vector3 SurfaceNormal;  // contact normal
    float MassFactor = 0;         // weighting from the other body's mass
};

}  // namespace Zorvan
