/*
 * Binds one player component to one vehicle: Start passes an authored TargetVehicle to Initialize,
 * which sets the vehicle, its car view and the initialized flag together.
 */
#include "game/InitializePlayer.h"

#include "game/GameController.h"
#include "host/core/Host.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

void InitializePlayer::SetVehicle(VehicleController* vehicle) {
    vehicle_ = host::Ref<VehicleController>(vehicle);
}

void InitializePlayer::SetCar(CarController* car) {
    car_ = host::Ref<CarController>(car);
}

class GameController* InitializePlayer::GameController() const {
    return Singleton<class GameController>::Instance(GetHost());
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
    SetVehicle(vehicle);
    // A vehicle that is not a car leaves Car() empty but still counts as initialized.
    SetCar(dynamic_cast<CarController*>(vehicle));
    isInitialized_ = vehicle != nullptr;
    if (!isInitialized_) GetLog().Error("Error initialize player: Car is null");
    return isInitialized_;
}

void InitializePlayer::Start() {
    if (TargetVehicle) Initialize(TargetVehicle.Get());
}

}  // namespace Zorvan
