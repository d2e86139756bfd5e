#pragma once

#include "vehicle/Wheel.h"

namespace Zorvan {

// A bike's wheel: its visual spins and follows damage, but the fork and the swing arm carry the
// steering and the suspension, so the visual itself is neither steered nor cambered.
class BikeWheel : public Wheel {
public:
    explicit BikeWheel(host::Node& node) : Wheel(node) {}

    void LateUpdate() override;
    // The damage movement, which the visual wheel follows.
    void MoveObject(const host::Vector3& damageVelocity) override;
};

}  // namespace Zorvan
