/*
 * Each frame, while the vehicle is visible, takes the collider's world pose into the wheel's
 * stored position and rotation and spins the visual about its local x axis; damage shifts that
 * visual along with the wheel.
 */
#include "vehicle/BikeWheel.h"

#include "host/core/Node.h"
#include "host/core/Time.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

namespace {
constexpr float RadiansPerRevolution = 6.28f;
}  // namespace

void BikeWheel::LateUpdate() {
    host::WheelCollider* collider = WheelCollider();
    const VehicleController* vehicle = Vehicle();
    // An unseen wheel keeps its last pose and angle, and spins on from there.
    if (!collider || !vehicle || !vehicle->VehicleIsVisible()) return;
    collider->GetWorldPose(position_, rotation_);
    currentRotateAngle_ += RPM() * GetTime().DeltaTime() * RadiansPerRevolution;
    if (host::Node* view = WheelView.Get())
        view->SetLocalRotation(host::Quaternion::AngleAxis(currentRotateAngle_, host::Vector3::Right()));
}

void BikeWheel::MoveObject(const host::Vector3& damageVelocity) {
    Wheel::MoveObject(damageVelocity);
    if (host::Node* view = WheelView.Get()) view->SetLocalPosition(view->LocalPosition() + damageVelocity);
}

}  // namespace Zorvan
