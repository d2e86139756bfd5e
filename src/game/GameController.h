#pragma once

#include <tuple>
#include <vector>

#include "foundation/Singleton.h"
#include "game/InitializePlayer.h"
#include "host/Node.h"
#include "host/Ref.h"
#include "host/Reflect.h"
#include "host/UiText.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

// The driving scene's controller: picks the player's car, records what each vehicle is rebuilt
// from, creates the player object, and serves repair, restart, next car and the time scale.
class GameController : public Singleton<GameController> {
public:
    host::Ref<host::UiText> TimeScaleText;  // shown while the time scale is not 1
    std::vector<host::Ref<host::Node>> StartPositions;
    std::vector<host::Ref<CarController>> AllCars;

    static constexpr auto Fields() {
        return std::tuple_cat(Singleton<GameController>::Fields(),
                              host::FieldList(ZORVAN_FIELD(GameController, TimeScaleText),
                                              ZORVAN_FIELD(GameController, StartPositions),
                                              ZORVAN_FIELD(GameController, AllCars)));
    }

    std::vector<host::Ref<VehicleController>> AllVehicles;
    std::vector<host::Ref<VehicleController>> VehicleTemplates;  // index-aligned with AllVehicles

    explicit GameController(host::Node& node) : Singleton<GameController>(node) {}

    static bool SplitScreen() { return false; }
    static bool IsMobilePlatform();

    InitializePlayer* Player1() const { return player1_.Get(); }
    void SetPlayer1(InitializePlayer* player);
    InitializePlayer* Player2() const { return player2_.Get(); }
    void SetPlayer2(InitializePlayer* player);
    CarController* PlayerCar1() const { return playerCar1_.Get(); }
    void SetPlayerCar1(CarController* car);
    CarController* PlayerCar2() const { return playerCar2_.Get(); }
    void SetPlayerCar2(CarController* car);

    void TryResetCar();
    void RestartScene();
    void SetNextCar();
    void ChangeTimeScale(float delta);
    void UpdateSelectedCars();
    InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    host::Ref<InitializePlayer> player1_;
    host::Ref<InitializePlayer> player2_;
    host::Ref<CarController> playerCar1_;
    host::Ref<CarController> playerCar2_;
};

}  // namespace Zorvan
