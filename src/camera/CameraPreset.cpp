/*
 * Picks the camera pose for a vehicle by its size, on a line between a small and a large pose.
 * Init copies the marker nodes' local poses into plain fields before it destroys them, so the
 * getters never touch a marker. Both getters take their weight from SizeFraction, which keeps
 * position and rotation in step.
 */
#include "camera/CameraPreset.h"

#include "host/core/Host.h"
#include "host/math/Mathf.h"

namespace Zorvan {

namespace {

void DestroyMarker(host::Ref<host::Node>& marker) {
    if (host::Node* node = marker.Get()) node->GetHost().Destroy(*node);
}

}  // namespace

void CameraPreset::Init() {
    if (!IsFirstPerson) {
        if (host::Node* small = MinCameraLocalPosition.Get()) {
            GetMinLocalPosition = small->LocalPosition();
            GetMinLocalRotation = small->LocalRotation();
        }
        if (host::Node* large = MaxCameraLocalPosition.Get()) {
            GetMaxLocalPosition = large->LocalPosition();
            GetMaxLocalRotation = large->LocalRotation();
        } else {
            GetMaxLocalPosition = GetMinLocalPosition;
            GetMaxLocalRotation = GetMinLocalRotation;
        }
    }
    DestroyMarker(MinCameraLocalPosition);
    DestroyMarker(MaxCameraLocalPosition);
}

// Sizes outside the range are held at its ends. With the default limits of 5 and 40, a 12 m
// vehicle gives (12 - 5) / 35 = 0.2.
float CameraPreset::SizeFraction(float targetSize) const {
    const float span = MaxTargetVehicleSize - MinTargetVehicleSize;
    if (span == 0) return 0;  // one size for both poses: the small one
    const float s = host::Mathf::Clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
    return host::Mathf::Clamp01((s - MinTargetVehicleSize) / span);
}

host::Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
    if (IsFirstPerson) return {};
    return GetMinLocalPosition + (GetMaxLocalPosition - GetMinLocalPosition) * SizeFraction(targetSize);
}

host::Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
    if (IsFirstPerson) return host::Quaternion::Identity();
    return host::Lerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFraction(targetSize));
}

}  // namespace Zorvan
