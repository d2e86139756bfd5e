#pragma once

#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"

namespace Zorvan {

// Gauge needles turn about their pivot's local forward axis; a missing pivot is left alone.
inline void SetNeedle(host::Node* pivot, float angle) {
    if (pivot) pivot->SetLocalRotation(host::Quaternion::AngleAxis(angle, host::Vector3::Forward()));
}

}  // namespace Zorvan
