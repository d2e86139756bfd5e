#pragma once

#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"

namespace host {

// Something on a node that knows a smoother pose for drawing than the node's own, such as a rigid
// body blending its last two physics steps. The renderer asks every frame; false means "draw the
// node where it is". The pose is the node's world position and rotation; children follow it.
class PoseSource {
public:
    virtual ~PoseSource() = default;
    // alpha: how far the frame lies between the last two physics steps, 0..1.
    virtual bool InterpolatedPose(float alpha, Vector3& position, Quaternion& rotation) const = 0;

protected:
    PoseSource() = default;
    PoseSource(const PoseSource&) = default;
    PoseSource& operator=(const PoseSource&) = default;
};

}  // namespace host
