/*
 * Couples a trailer to a car and drives its wheels and support leg. ConnectVehicle stores the car,
 * builds the joint and picks the leg's target; each fixed step then moves the leg, compares the
 * car reference with the joint, and sets motor and brake on the wheels. If one of those two
 * references is gone while the other remains, the coupling has ended from one side, and the next
 * step clears up the rest.
 */
#include "vehicle/TrailerController.h"

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

void TrailerController::Awake() {
    VehicleController::Awake();
    if (!TrailerSupportObject) GetLog().Error("[{0}] trailer without TrailerSupportObject", GetNode().Name());
    SupportTargetPos = DisconnectedSupportPosition;
}

// With a null car only the reference and the leg's target change here; the joint lives on until
// the next FixedUpdate finds it without a car and destroys it.
void TrailerController::ConnectVehicle(CarController* car) {
    ConnectedToCar = car;
    if (car) BuildJoint(*car);
    SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::BuildJoint(CarController& car) {
    host::Node& node = GetNode();
    // Set up with the trailer turned as the car is, so the joint's rest pose is the straight tow.
    const host::Quaternion rotation = node.Rotation();
    node.SetRotation(car.GetNode().Rotation());

    // A joint left from an earlier coupling goes, so the trailer never hangs on two.
    if (ConfigurableJoint) GetHost().Destroy(*ConfigurableJoint);
    host::ConfigurableJoint* joint = node.AddComponent<host::ConfigurableJoint>();
    ConfigurableJoint = joint;
    joint->ConnectedBody = car.RB;
    joint->AutoConfigureConnectedAnchor = false;
    // Anchors are in the space of the body they belong to, so LocalPosition is right only for a
    // connector placed directly under the vehicle's root.
    if (car.TrailerConnectorPosition) joint->ConnectedAnchor = car.TrailerConnectorPosition->LocalPosition();
    if (TrailerConnectorPosition) joint->Anchor = TrailerConnectorPosition->LocalPosition();

    const ConfigurableJointConfig& c = JointConfig;
    joint->Axis = c.Axis;
    // The secondary axis along the drawbar: the limited linear axis is the coupling's length.
    joint->SecondaryAxis = {0, 0, 1};
    joint->XMotion = c.XMotion;
    joint->YMotion = c.YMotion;
    joint->ZMotion = c.ZMotion;
    joint->AngularXMotion = c.AngularXMotion;
    joint->AngularYMotion = c.AngularYMotion;
    joint->AngularZMotion = c.AngularZMotion;
    joint->HighAngularXLimit = {.Limit = c.HighAngularXLimit};
    joint->LowAngularXLimit = {.Limit = c.LowAngularXLimit};
    joint->AngularYLimit = {.Limit = c.AngularYLimit};
    joint->AngularZLimit = {.Limit = c.AngularZLimit};

    node.SetRotation(rotation);

    // Measured after the trailer's own rotation is back, so the limit equals the real gap:
    // connectors 0.5 m apart start with a limit of 0.5, which FixedUpdate then shrinks.
    const host::Vector3 own =
        TrailerConnectorPosition ? TrailerConnectorPosition->Position() : node.Position();
    const host::Vector3 other =
        car.TrailerConnectorPosition ? car.TrailerConnectorPosition->Position() : car.GetNode().Position();
    joint->LinearLimit = {.Limit = host::Distance(own, other)};
    joint->LinearLimitSpring = {.Spring = CouplingSpring};
    joint->BreakForce = c.BrakeForce;
    joint->BreakTorque = c.BreakTorque;
    joint->EnableCollision = false;
}

void TrailerController::SupportStep(float dt) {
    host::Node* leg = TrailerSupportObject.Get();
    if (!leg || leg->LocalPosition() == SupportTargetPos) return;
    leg->SetLocalPosition(host::MoveTowards(leg->LocalPosition(), SupportTargetPos, SupportSpeed * dt));
}

void TrailerController::FixedUpdate() {
    VehicleController::FixedUpdate();
    const float dt = GetTime().FixedDeltaTime();
    SupportStep(dt);

    // A joint broken by force uncouples through the car, so its state and event stay right.
    if (!ConfigurableJoint && ConnectedToCar) ConnectedToCar->TryConnectDisconnectTrailer();
    if (ConfigurableJoint && !ConnectedToCar) {
        GetHost().Destroy(*ConfigurableJoint);
        ConfigurableJoint = nullptr;
    }

    // Parked values, kept when there is neither a joint being pulled in nor a car.
    float motor = 0, brake = 1;
    if (host::ConfigurableJoint* joint = ConfigurableJoint.Get(); joint && joint->LinearLimit.Limit > 0) {
        float& limit = joint->LinearLimit.Limit;
        // At the default rate and a 0.02 s step the factor is 0.04, so 0.5 m becomes 0.48 m. The
        // lerp alone would only creep towards zero; the snap below PulledInLength ends this phase,
        // and from the next step the car's brake applies.
        limit = limit < PulledInLength ? 0 : host::Mathf::Lerp(limit, 0, dt * ConnectSpeed);
        motor = CoupledMotorTorque;
        brake = 0;
    } else if (const CarController* car = ConnectedToCar.Get()) {
        brake = car->CurrentBrake;
        motor = car->CurrentGear() == 0 ? 0 : CoupledMotorTorque;
    }
    for (const host::Ref<Wheel>& wheel : Wheels)
        if (wheel) {
            wheel->SetMotorTorque(motor, true);
            wheel->SetBrakeTorque(brake);
        }
}

// The car and the joint count only as present or missing, so the hash does not tell which objects
// they are.
void TrailerController::HashState(host::StateHasher& hasher) const {
    VehicleController::HashState(hasher);
    hasher.Add(SupportTargetPos.x);
    hasher.Add(SupportTargetPos.y);
    hasher.Add(SupportTargetPos.z);
    hasher.Add(static_cast<bool>(ConnectedToCar));
    hasher.Add(static_cast<bool>(ConfigurableJoint));
}

}  // namespace Zorvan
