#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

class GameController;

// The base of every component that serves one human player (input, camera, display): it binds
// to one vehicle. A player object is never re-bound; changing car means a new player object.
class InitializePlayer : public host::Component {
public:
    host::Ref<VehicleController> TargetVehicle;  // bound by the component itself when it starts

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(InitializePlayer, TargetVehicle)));
    }

    explicit InitializePlayer(host::Node& node) : host::Component(node) {}

    VehicleController* Vehicle() const { return vehicle_.Get(); }
    void SetVehicle(VehicleController* vehicle);
    // The bound vehicle when it is a car, else none.
    CarController* Car() const { return car_.Get(); }
    void SetCar(CarController* car);
    bool IsInitialized() const { return isInitialized_; }
    void SetIsInitialized(bool initialized) { isInitialized_ = initialized; }

    // The scene's game controller, or none.
    class GameController* GameController() const;

    // Binds to `vehicle`; false (logged) when there is none.
    virtual bool Initialize(VehicleController* vehicle);

    // Binds to TargetVehicle when one is authored.
    void Start() override;

private:
    host::Ref<VehicleController> vehicle_;
    host::Ref<CarController> car_;
    bool isInitialized_ = false;
};

}  // namespace Zorvan
