#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/ConfigurableJoint.h"
#include "host/reflect/Fields.h"
#include "vehicle/ConfigurableJointConfig.h"
#include "vehicle/VehicleController.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

class CarController;

// A vehicle with wheels and no engine that a car tows. Coupled, it hangs on the car by a joint
// whose length is pulled in from the gap it was coupled at, lifts its support leg and brakes with
// the car; parked, it holds every wheel on full brake with the leg down.
class TrailerController : public VehicleController {
public:
    static constexpr float CouplingSpring = 10000000;        // N/m pulling the coupling in
    static constexpr float PulledInLength = 0.01f;           // m below which the coupling counts as home
    static constexpr float SupportSpeed = 1;                 // m/s the support leg moves
    static constexpr float CoupledMotorTorque = 0.0000001f;  // N·m: keeps the wheels rolling freely

    // ---- Authored ----
    host::Ref<host::Node> TrailerConnectorPosition;  // a direct child of the root: where it couples
    host::Ref<host::Node> TrailerSupportObject;      // the leg lifted while coupled
    host::Vector3 ConnectedSupportPosition;          // the leg's local position while coupled
    host::Vector3 DisconnectedSupportPosition;       // and while parked
    float ConnectSpeed = 2;                          // 1/s, rate the coupling length is pulled in
    ConfigurableJointConfig JointConfig;
    // The trailer's lighting, which mirrors the towing car's while coupled; the one on the
    // trailer's node when unset. Held as a component, as lighting sits above the vehicles: the
    // car's lighting ties itself to it when the car couples (CarLighting::OnConnectTrailer).
    host::Ref<host::Component> CarLighting;

    static constexpr auto Fields() {
        using T = TrailerController;
        return std::tuple_cat(
            VehicleController::Fields(),
            host::FieldList(ZORVAN_FIELD(T, TrailerConnectorPosition), ZORVAN_FIELD(T, TrailerSupportObject),
                            ZORVAN_FIELD(T, ConnectedSupportPosition).Finite(),
                            ZORVAN_FIELD(T, DisconnectedSupportPosition).Finite(),
                            ZORVAN_FIELD(T, ConnectSpeed).AtLeast(0), ZORVAN_FIELD(T, JointConfig),
                            ZORVAN_FIELD(T, CarLighting)));
    }

    // ---- Run-time state ----
    host::Ref<CarController> ConnectedToCar;
    host::Ref<host::ConfigurableJoint> ConfigurableJoint;
    host::Vector3 SupportTargetPos;

    explicit TrailerController(host::Node& node) : VehicleController(node) {}

    // Couples to `car`, or uncouples when it is none.
    void ConnectVehicle(CarController* car);

    void Awake() override;
    void FixedUpdate() override;

    void HashState(host::StateHasher& hasher) const;

private:
    void BuildJoint(CarController& car);
    void SupportStep(float dt);
};

}  // namespace Zorvan
