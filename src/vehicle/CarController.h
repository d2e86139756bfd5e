#pragma once

#include <tuple>
#include <vector>

#include "foundation/DamageableObject.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "vehicle/DriveType.h"
#include "vehicle/EngineConfig.h"
#include "vehicle/GearboxConfig.h"
#include "vehicle/SteerConfig.h"
#include "vehicle/VehicleController.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

class TrailerController;
class Wheel;

// A car's drivetrain: reads its driver through ICarControl, runs the engine-speed model (rev
// limiter, backfire, turbo, boost), drives the wheels through a manual or automatic gearbox, and
// steers and brakes with ABS, traction control and the drift assists.
class CarController : public VehicleController {
public:
    // ---- Authored ----
    int TrailerConnectorMask = 0;                    // layers a trailer's connector may be on
    host::Ref<host::Node> TrailerConnectorPosition;  // where a trailer couples
    float SteerWheelMaxAngle = 0;                    // deg the steering-wheel model turns at full steer
    host::Ref<host::Node> SteerWheel;                // optional steering-wheel model
    EngineConfig Engine;
    host::Ref<DamageableObject> EngineDamageableObject;  // optional; its health limits the throttle
    SteerConfig Steer;
    GearboxConfig Gearbox;

    static constexpr auto Fields() {
        return std::tuple_cat(
            VehicleController::Fields(),
            host::FieldList(ZORVAN_FIELD(CarController, TrailerConnectorMask),
                            ZORVAN_FIELD(CarController, TrailerConnectorPosition),
                            ZORVAN_FIELD(CarController, SteerWheelMaxAngle),
                            ZORVAN_FIELD(CarController, SteerWheel), ZORVAN_FIELD(CarController, Engine),
                            ZORVAN_FIELD(CarController, EngineDamageableObject),
                            ZORVAN_FIELD(CarController, Steer), ZORVAN_FIELD(CarController, Gearbox)));
    }

    // Trailer coupling state.
    host::Event<> OnConnectTrailer;  // after coupling and after uncoupling
    bool CanConnectTrailer = false;  // a trailer's connector is in reach
    host::Ref<TrailerController> ConnectedTrailer;
    host::Ref<TrailerController> NearestTrailer;

    host::Event<> BackFireAction;         // an exhaust backfire
    host::Event<int> OnChangeGearAction;  // the new gear

    // ---- Run-time state ----
    float SteerWheelStartXAngle = 0;  // deg, the steering-wheel model's x angle at creation
    bool BlockControl = false;        // the driver is ignored while set (a crashed bike)
    float EngineRPM = 0;              // rpm
    float TargetRPM = 0;              // rpm the engine is heading for
    float EngineLoad = 0;             // -1..1, pulling (+) or held back (-)
    float MaxMotorTorque = 0;         // N·m, each driven wheel's share of Engine.MaxMotorTorque
    float CutOffTimer = 0;            // s left in the current limiter cut
    bool InCutOff = false;
    float CurrentAcceleration = 0;  // throttle in use, 0..1, after engine health
    float CurrentTurbo = 0;         // 0..1
    float CurrentBrake = 0;         // 0..1
    float BoostAmount = 0;          // s of boost left
    bool InBoost = false;
    float TCSMultiplayer = 1;      // traction-control torque factor, 0..1
    float PrevSteerAngle = 0;      // deg, car-level, before each wheel's SteerPercent
    float CurrentSteerAngle = 0;   // deg
    float WheelMaxSteerAngle = 0;  // largest |SteerPercent| of the steered wheels
    std::vector<host::Ref<Wheel>> SteeringWheels;
    bool ABSIsActive = false;          // ABS released some wheel in the last brake step
    float ChangeGearTimer = 0;         // s left in the current shift; the clutch is open meanwhile
    std::vector<float> AllGearsRatio;  // reverse, neutral, then the forward gears, final drive included
    std::vector<host::Ref<Wheel>> DriveWheels;

    explicit CarController(host::Node& node) : VehicleController(node) {}

    // ---- Driver ----
    // None when unset or once the control component is gone.
    ICarControl* CarControl() const { return carControl_ ? carControlCache_ : nullptr; }
    // Takes the component as the driver; one that does not implement ICarControl leaves none.
    void SetCarControl(host::Component* control);
    // The first component on the car's own node that can drive it (an AI driver), or none.
    host::Component* OwnDriver() const;
    float HorizontalControl() const;  // -1..1; 0 without a driver or while blocked
    bool InHandBrake() const;

    // ---- Engine ----
    float MaxRPM() const { return Engine.MaxRPM; }
    float MinRPM() const { return Engine.MinRPM; }
    float EngineHealth() const;          // 0..1; 1 without an engine part
    float CurrentMotorTorque() const;    // torque factor: curve x turbo x boost x traction control
    float MotorTorqueBeforeTcs() const;  // the same without traction control

    // ---- Gearbox ----
    int CurrentGear() const { return currentGear_; }  // -1 reverse, 0 neutral, 1..n forward
    // Raises OnChangeGearAction when the gear changes.
    void SetCurrentGear(int gear);
    int CurrentGearIndex() const { return currentGear_ + 1; }
    bool InChangeGear() const { return ChangeGearTimer > 0; }
    void NextGear();
    void PrevGear();

    // Couples the trailer in reach or uncouples the one in tow; a car with neither does nothing.
    // Raises OnConnectTrailer after coupling and after uncoupling.
    virtual void TryConnectDisconnectTrailer();

    void PlayBackfireWithProbability();
    void PlayBackfireWithProbability(float probability);

    // ---- Physics-step parts, in the order FixedUpdate runs them (public so they can be driven
    // one at a time) ----
    void EngineStep(float dt);
    void TransmissionStep(float dt);
    void BrakeStep();
    void SteeringStep(float dt);
    void SteerWheelStep();
    // Yaw help for drifting and handbrake turns; run by the steering step.
    void HelpAngularVelocity();

    void Awake() override;
    void FixedUpdate() override;
    // A trailer's connector coming into reach, and leaving it while nothing is coupled.
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;
    // The vehicle reset, then the engine at idle and the gearbox in neutral.
    void ResetVehicle() override;

    void HashState(host::StateHasher& hasher) const;

private:
    // The overall ratio of a gear; 0 for a gear the box does not have.
    float GearRatio(int gear) const;
    int TopGear() const { return static_cast<int>(AllGearsRatio.size()) - 2; }
    void SetUpGearbox();
    void SetUpEngine();
    void SetUpSteering();

    host::Ref<host::Component> carControl_;
    ICarControl* carControlCache_ = nullptr;
    int currentGear_ = 0;
};

}  // namespace Zorvan
