#pragma once

#include <tuple>
#include <vector>

#include "foundation/Singleton.h"
#include "game/InitializePlayer.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiText.h"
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

    // What a vehicle is rebuilt from: a template of the settings whose VehicleName matched, or,
    // when none did, a vehicle of the scene that is copied.
    struct VehicleTemplate {
        host::TemplateRef<VehicleController> Template;  // empty when copied from SceneVehicle
        host::Ref<VehicleController> SceneVehicle;
    };

    std::vector<host::Ref<VehicleController>> AllVehicles;
    std::vector<VehicleTemplate> VehicleTemplates;  // index-aligned with AllVehicles

    explicit GameController(host::Node& node) : Singleton<GameController>(node) {}

    static bool SplitScreen() { return false; }
    // Touch platforms, and a desktop whose mouse plays a finger.
    static bool IsMobilePlatform();

    InitializePlayer* Player1() const { return player1_.Get(); }
    void SetPlayer1(InitializePlayer* player) { player1_ = player; }
    InitializePlayer* Player2() const { return player2_.Get(); }
    void SetPlayer2(InitializePlayer* player) { player2_ = player; }
    CarController* PlayerCar1() const { return playerCar1_.Get(); }
    void SetPlayerCar1(CarController* car) { playerCar1_ = car; }
    CarController* PlayerCar2() const { return playerCar2_.Get(); }
    void SetPlayerCar2(CarController* car) { playerCar2_ = car; }

    // Rebuilds the player's car from its template where it stands, lifted by 2 units.
    void TryResetCar();
    // Reloads the active scene (the time scale stays).
    void RestartScene();
    // Moves the player to the next car of AllCars, the first after the last.
    void SetNextCar();
    // The time scale, kept within 0.1..2.
    void ChangeTimeScale(float delta);
    void UpdateSelectedCars();
    // Makes sure a player object exists and is bound to `car`: a new one when the player drove
    // another car, the same one otherwise. Returns the player object to keep.
    InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool SpawnPose(host::Vector3& position, host::Quaternion& rotation) const;
    CarController* CreateFirstCar(const host::Vector3* position, const host::Quaternion* rotation);
    // A car built from the entry at the pose; `old` stands in for a scene vehicle that is gone.
    CarController* Rebuild(const VehicleTemplate& from, CarController* old, const host::Vector3& position,
                           const host::Quaternion& rotation);

    host::Ref<InitializePlayer> player1_;
    host::Ref<InitializePlayer> player2_;
    host::Ref<CarController> playerCar1_;
    host::Ref<CarController> playerCar2_;
    host::Subscription nextCarClick_;
    host::Subscription repairClick_;
    host::Subscription restartClick_;
};

}  // namespace Zorvan
