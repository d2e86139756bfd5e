#include "camera/LookAtTransform.h"

#include "host/math/Quaternion.h"

namespace Zorvan {

void LookAtTransform::LateUpdate() {
    const host::Node* target = TargetTransform.Get();
    if (!target) return;
    host::Node& node = GetNode();
    // The offset is in metres, so the direction keeps its length rather than being made unit.
    const host::Vector3 toTarget = target->Position() - node.Position();
    const host::Node* parent = node.Parent();
    const host::Vector3 direction =
        (parent ? parent->InverseTransformDirection(toTarget) : toTarget) + LocalPositionOffset;
    node.SetLocalRotation(host::Quaternion::LookRotation(direction, host::Vector3::Up()) *
                          host::Quaternion::Euler(RotationOffset));
}

}  // namespace Zorvan
