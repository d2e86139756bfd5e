/*
 * Sets up a car's drivetrain from its authored configuration and runs it each physics step. Awake
 * builds the gear table, the lists of driven and steered wheels and each driven wheel's torque
 * share, which the steps then work from. The engine step runs first because it turns the driver's
 * pedals into the throttle and brake values that the transmission, brake and steering steps use.
 * Gear changes and trailer coupling are announced through events.
 */
#include "vehicle/CarController.h"

#include "foundation/ActionExtentions.h"
#include "foundation/MaskExtentions.h"
#include "host/core/Host.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/math/Random.h"
#include "host/physics/Collider.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/StateHash.h"
#include "vehicle/TrailerController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

// ---- Driver ----

void CarController::SetCarControl(host::Component* control) {
    // The cast is done once here and its result cached; carControl_ refers to the same component
    // and tells CarControl() whether the cached pointer may still be used. Null or a component of
    // another kind clears both.
    carControlCache_ = dynamic_cast<ICarControl*>(control);
    carControl_ = carControlCache_ ? control : nullptr;
}

float CarController::HorizontalControl() const {
    const ICarControl* control = CarControl();
    return control && !BlockControl ? control->Horizontal() : 0.0f;
}

bool CarController::InHandBrake() const {
    const ICarControl* control = CarControl();
    return control && control->HandBrake() && !BlockControl;
}

// ---- Engine ----

float CarController::EngineHealth() const {
    return EngineDamageableObject ? EngineDamageableObject->HealthPercent() : 1.0f;
}

float CarController::CurrentMotorTorque() const {
    return MotorTorqueBeforeTcs() * (Steer.TCS > 0 ? TCSMultiplayer : 1.0f);
}

float CarController::MotorTorqueBeforeTcs() const {
    // The curve's time axis is in thousands of rpm: 3500 rpm is looked up at 3.5.
    float torque = Engine.MotorTorqueFromRpmCurve.Evaluate(EngineRPM * 0.001f);
    torque *= 1 + CurrentTurbo * Engine.TurboAdditionalTorque;
    torque *= InBoost ? 1 + Engine.BoostAdditionalPower : 1.0f;
    return torque;
}

// ---- Gearbox ----

float CarController::GearRatio(int gear) const {
    // Gears start at -1 and the table at 0, so reverse reads entry 0, neutral entry 1 and first
    // gear entry 2.
    const int index = gear + 1;
    if (index < 0 || index >= static_cast<int>(AllGearsRatio.size())) return 0;
    return AllGearsRatio[static_cast<std::size_t>(index)];
}

void CarController::SetCurrentGear(int gear) {
    // Setting the same gear again raises no event. ChangeGearTimer is left alone, so a direct call
    // shifts without the torque pause that NextGear and PrevGear start.
    if (gear == currentGear_) return;
    currentGear_ = gear;
    ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::NextGear() {
    // One shift at a time: requests are dropped, not queued, until TransmissionStep has run the
    // timer down.
    if (ChangeGearTimer > 0) return;
    if (currentGear_ < TopGear()) {
        SetCurrentGear(currentGear_ + 1);
        ChangeGearTimer = Gearbox.ChangeUpGearTime;
        PlayBackfireWithProbability();
    }
}

void CarController::PrevGear() {
    if (ChangeGearTimer > 0) return;
    // Reverse is reachable even without HasRGear; such a car just gets no torque there.
    if (currentGear_ >= 0) {
        SetCurrentGear(currentGear_ - 1);
        ChangeGearTimer = Gearbox.ChangeDownGearTime;
    }
}

void CarController::PlayBackfireWithProbability() {
    PlayBackfireWithProbability(Engine.ProbabilityBackfire);
}

void CarController::PlayBackfireWithProbability(float probability) {
    // Drawn from the host's seeded generator, so a replay backfires at the same moments.
    if (GetHost().GetRandom().Value() <= probability) ActionExtentions::SafeInvoke(BackFireAction);
}

// ---- Trailer coupling ----

void CarController::OnTriggerEnter(host::Collider& other) {
    if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.GetNode().Layer())) return;
    const host::RigidBody* body = other.AttachedRigidBody();
    if (!body) return;
    CanConnectTrailer = true;
    NearestTrailer = body->GetNode().GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(host::Collider& other) {
    // With a trailer in tow, leaving a connector's trigger keeps NearestTrailer and
    // CanConnectTrailer as they were.
    if (ConnectedTrailer) return;
    if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.GetNode().Layer())) return;
    NearestTrailer = nullptr;
    CanConnectTrailer = false;
}

void CarController::TryConnectDisconnectTrailer() {
    if (!ConnectedTrailer && !NearestTrailer) return;
    if (TrailerController* trailer = ConnectedTrailer.Get()) {
        // Cleared before the trailer is told, so the car already counts as uncoupled during that
        // call. A trailer in tow is dropped first, even with another in reach.
        ConnectedTrailer = nullptr;
        trailer->ConnectVehicle(nullptr);
    } else {
        ConnectedTrailer = NearestTrailer;
        NearestTrailer->ConnectVehicle(this);
    }
    ActionExtentions::SafeInvoke(OnConnectTrailer);
}

// ---- Creation ----

host::Component* CarController::OwnDriver() const {
    for (host::Component* component : GetNode().GetComponents<host::Component>())
        if (dynamic_cast<ICarControl*>(component)) return component;
    return nullptr;
}

void CarController::Awake() {
    VehicleController::Awake();
    // A driver assigned before creation is kept; the car's own node is searched only when there is
    // none.
    if (!CarControl()) SetCarControl(OwnDriver());
    SetUpGearbox();
    SetUpEngine();
    SetUpSteering();
}

void CarController::SetUpGearbox() {
    const std::vector<float>& forward = Gearbox.GearsRatio;
    // The two extra entries are reverse and neutral; neutral keeps the 0 filled in here. With a
    // main ratio of 4, a first gear of 3 is stored as 12 and a reverse ratio of 3.5 as -14, the
    // sign making reverse torque push backwards.
    AllGearsRatio.assign(forward.size() + 2, 0.0f);
    AllGearsRatio[0] = -(Gearbox.ReversGearRatio * Gearbox.MainRatio);
    for (std::size_t k = 0; k < forward.size(); ++k)
        AllGearsRatio[k + 2] = forward[k] * Gearbox.MainRatio;

    DriveWheels.clear();
    for (const host::Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->DriveWheel) DriveWheels.push_back(wheel);
}

void CarController::SetUpEngine() {
    // A car without driven wheels has nothing to share the torque among; it stays at zero
    // rather than dividing by zero.
    MaxMotorTorque =
        DriveWheels.empty() ? 0.0f : Engine.MaxMotorTorque / static_cast<float>(DriveWheels.size());
    BoostAmount = Engine.BoostAmount;
}

void CarController::SetUpSteering() {
    SteeringWheels.clear();
    WheelMaxSteerAngle = 0;
    for (const host::Ref<Wheel>& wheel : Wheels)
        if (wheel && wheel->IsSteeringWheel()) {
            SteeringWheels.push_back(wheel);
            // The magnitude counts, so wheels steering the opposite way are included: percentages
            // of 1 and -0.3 give 1.
            WheelMaxSteerAngle = host::Mathf::Max(WheelMaxSteerAngle, host::Mathf::Abs(wheel->SteerPercent));
        }
    // Read before any step runs, because SteerWheelStep replaces the model's whole rotation and
    // rebuilds its tilt from this angle.
    if (SteerWheel) SteerWheelStartXAngle = SteerWheel->LocalEulerAngles().x;
}

// ---- Physics step ----

void CarController::FixedUpdate() {
    VehicleController::FixedUpdate();
    const float dt = GetTime().FixedDeltaTime();
    EngineStep(dt);
    // This may change gear after the engine step has run, so the engine model sees the new gear
    // one step later.
    TransmissionStep(dt);
    BrakeStep();
    SteeringStep(dt);
    SteerWheelStep();
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    EngineRPM = Engine.MinRPM;
    SetCurrentGear(0);
}

void CarController::HashState(host::StateHasher& hasher) const {
    VehicleController::HashState(hasher);
    for (float v : {SteerWheelStartXAngle, EngineRPM, TargetRPM, EngineLoad, MaxMotorTorque, CutOffTimer,
                    CurrentAcceleration, CurrentTurbo, CurrentBrake, BoostAmount, TCSMultiplayer,
                    PrevSteerAngle, CurrentSteerAngle, WheelMaxSteerAngle, ChangeGearTimer})
        hasher.Add(v);
    for (bool b : {BlockControl, InCutOff, InBoost, ABSIsActive})
        hasher.Add(b);
    hasher.Add(currentGear_);
    hasher.Add(static_cast<std::int64_t>(AllGearsRatio.size()));
    for (float ratio : AllGearsRatio)
        hasher.Add(ratio);
    // The wheel lists add only their lengths here, not the state of the wheels in them.
    hasher.Add(static_cast<std::int64_t>(DriveWheels.size()));
    hasher.Add(static_cast<std::int64_t>(SteeringWheels.size()));
}

}  // namespace Zorvan
