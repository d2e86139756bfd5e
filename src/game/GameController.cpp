/*
 * Runs the scene's cars: it gathers or creates them at start, gives the player one, and handles
 * switching, repair, restart and time scale from keys or touch buttons. Start pairs each entry of
 * AllVehicles with a VehicleTemplates entry at the same index, which repair later uses to rebuild
 * that car. Whenever the player's car changes, SetPlayerCar1 comes first and UpdateSelectedCars
 * then replaces the player object to match. Template lookups go through Inspect, whose answers are
 * cached per host.
 */
#include "game/GameController.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/B.h"
#include "foundation/ICarControl.h"
#include "foundation/MathExtentions.h"
#include "foundation/OtherExtentions.h"
#include "game/PauseMenu.h"
#include "game/PlayerController.h"
#include "host/audio/AudioListener.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/input/Input.h"
#include "host/input/KeyCode.h"
#include "host/math/Mathf.h"
#include "host/reflect/Clone.h"
#include "host/reflect/Resources.h"
#include "input/touch/MobileUI.h"

namespace Zorvan {

namespace {

// Destroyed objects linger until the end of the frame; to the game they are already gone.
template <class T>
T* Alive(const host::Ref<T>& ref) {
    T* object = ref.Get();
    return object && !object->IsPendingDestroy() ? object : nullptr;
}

// Compares by identity and returns -1 when nothing matches. A null item would match the first dead
// reference, so callers must check for null before asking.
template <class T, class U>
int IndexOf(const std::vector<host::Ref<T>>& list, const U* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == item) return static_cast<int>(i);
    return -1;
}

// A template's vehicle as far as the controller needs it. A template is only a key, so its root
// is built once, unawoken, and thrown away; the answer is kept for the host's lifetime.
struct TemplateInfo {
    bool isVehicle = false;
    bool isCar = false;
    std::string vehicleName;
};

// Inspect hands out references into this map. std::map keeps them valid while further entries are
// added, which a vector would not.
struct TemplateInfoCache {
    std::map<std::string, TemplateInfo, std::less<>> byKey;
};

// An empty key, or one that builds nothing, is cached as well, with both flags false, so it is not
// tried again.
const TemplateInfo& Inspect(host::Host& host, const host::AssetKey& ref) {
    auto& cache = host.Statics<TemplateInfoCache>().byKey;
    if (auto it = cache.find(ref.Key()); it != cache.end()) return it->second;
    TemplateInfo info;
    if (!ref.Empty()) {
        host::Host::AwakeBatch batch(host);  // destroyed before the batch closes: nothing in it wakes
        if (host::Node* root = host::detail::BuildInstance(host, ref.Key(), nullptr, nullptr, nullptr)) {
            if (auto* vehicle = root->GetComponent<VehicleController>()) {
                info.isVehicle = true;
                info.isCar = dynamic_cast<CarController*>(vehicle) != nullptr;
                info.vehicleName = vehicle->VehicleName;
            }
            host.Destroy(*root);
        }
    }
    return cache.emplace(ref.Key(), std::move(info)).first->second;
}

// Position and rotation come as a pair: whenever position is set, rotation is dereferenced too and
// must not be null.
CarController* InstantiateCar(host::Host& host, const host::AssetKey& ref, const host::Vector3* position,
                              const host::Quaternion* rotation) {
    const host::TemplateRef<CarController> car(ref.Key());
    return position ? host::Instantiate(host, car, *position, *rotation) : host::Instantiate(host, car);
}

// The player's input dies with the player object; a car it drove goes back to its own driver, or
// to none, rather than keep the last pedal positions for the rest of the frame.
void ReleaseCar(CarController* car, const host::Node& playerNode) {
    if (!car) return;
    // The control is seen through its own interface, so a dynamic_cast finds the component, and
    // with it the node, behind it. Only a control on or below the player's node is replaced; a
    // driver from elsewhere stays in place.
    auto* control = dynamic_cast<host::Component*>(car->CarControl());
    if (control && control->GetNode().IsChildOf(playerNode)) car->SetCarControl(car->OwnDriver());
}

}  // namespace

bool GameController::IsMobilePlatform() {
    const host::Host* h = host::Host::Current();
    return h && host::IsTouchPlatform(*h);
}

// The order matters: the car lists must be complete before a player car is chosen, and a car
// created here must join AllVehicles before the templates are matched.
void GameController::Start() {
    if (TimeScaleText) OtherExtentions::SetActive(*TimeScaleText, false);

    if (host::IsTouchPlatform(GetHost()))
        if (MobileUI* ui = MobileUI::Instance(GetHost())) {
            // The three click handlers capture this, so their subscriptions are kept in members
            // and OnDestroy resets them.
            if (ui->SelectNextCarButton)
                nextCarClick_ = ui->SelectNextCarButton->OnClick.Subscribe([this] { SetNextCar(); });
            if (ui->RepairButton)
                repairClick_ = ui->RepairButton->OnClick.Subscribe([this] { TryResetCar(); });
            if (ui->RestartSceneButton)
                restartClick_ = ui->RestartSceneButton->OnClick.Subscribe([this] { RestartScene(); });
        }

    host::Host& host = GetHost();
    // Nodes tagged "Respawn" are only a fallback; start positions already listed are used as they
    // are.
    if (StartPositions.empty())
        for (host::Node* node : host.FindNodesWithTag("Respawn"))
            StartPositions.emplace_back(node);

    // Dead entries go first, then cars found in the scene are appended if not yet listed, so cars
    // listed beforehand keep their place at the front.
    std::erase_if(AllCars, [](const host::Ref<CarController>& car) { return !Alive(car); });

    AllVehicles.clear();
    for (VehicleController* vehicle : host.FindComponents<VehicleController>())
        AllVehicles.emplace_back(vehicle);
    for (CarController* car : host.FindComponents<CarController>())
        if (IndexOf(AllCars, car) < 0) AllCars.emplace_back(car);

    if (!PlayerCar1() && !AllCars.empty()) SetPlayerCar1(AllCars.front());
    if (!PlayerCar1() && AllCars.empty()) {
        host::Vector3 position;
        host::Quaternion rotation;
        // Without a start position the car is instantiated with no pose at all, rather than forced
        // to the origin that SpawnPose fills in.
        const bool placed = SpawnPose(position, rotation);
        if (CarController* car = CreateFirstCar(placed ? &position : nullptr, placed ? &rotation : nullptr)) {
            AllVehicles.emplace_back(car);
            AllCars.emplace_back(car);
            SetPlayerCar1(car);
        }
    }

    // Rebuilt in step with AllVehicles, one entry for each vehicle, because TryResetCar uses one
    // index for both lists.
    VehicleTemplates.clear();
    const GameBalance::GameSettings* settings = B::GameSettings(host);
    for (const host::Ref<VehicleController>& vehicle : AllVehicles) {
        VehicleTemplate entry;
        if (settings)
            for (const auto& available : settings->AvailableVehicles) {
                const TemplateInfo& info = Inspect(host, available);
                // Vehicles and templates are matched by VehicleName, and the first match in the
                // settings wins, so a later template with the same name is never picked here.
                if (info.isVehicle && info.vehicleName == vehicle->VehicleName) {
                    entry.Template = available;
                    break;
                }
            }
        if (entry.Template.Empty()) entry.SceneVehicle = AllVehicles.front();
        VehicleTemplates.push_back(std::move(entry));
    }

    // Without a car there is nothing to bind; the one error line above says why.
    if (PlayerCar1()) UpdateSelectedCars();

    host.Statics<host::Screen>().SetSleepTimeout(host::SleepTimeout::NeverSleep);
}

void GameController::Update() {
    const host::Input* input = GetHost().Service<host::Input>();
    // While the game is paused none of these keys act, the time scale ones included.
    if (!input || PauseMenu::IsPaused(GetHost())) return;
    if (input->GetKeyDown(host::KeyCode::F2)) TryResetCar();
    if (input->GetKeyDown(host::KeyCode::F3)) RestartScene();
    if (input->GetKeyDown(host::KeyCode::N)) SetNextCar();
    if (input->GetKeyDown(host::KeyCode::KeypadPlus)) ChangeTimeScale(0.1f);
    if (input->GetKeyDown(host::KeyCode::KeypadMinus)) ChangeTimeScale(-0.1f);
}

void GameController::OnDestroy() {
    nextCarClick_.Reset();
    repairClick_.Reset();
    restartClick_.Reset();
}

// Both outputs are written even when it returns false: the origin and the identity rotation.
// TryResetCar relies on that and ignores the result.
bool GameController::SpawnPose(host::Vector3& position, host::Quaternion& rotation) const {
    const host::Node* start = StartPositions.empty() ? nullptr : StartPositions.front().Get();
    position = start ? start->Position() : host::Vector3{};
    rotation = start ? start->Rotation() : host::Quaternion::Identity();
    return start != nullptr;
}

// Takes the first entry in settings order that is a car; vehicles of other kinds are passed over.
CarController* GameController::CreateFirstCar(const host::Vector3* position,
                                              const host::Quaternion* rotation) {
    host::Host& host = GetHost();
    if (const GameBalance::GameSettings* settings = B::GameSettings(host))
        for (const auto& available : settings->AvailableVehicles)
            if (Inspect(host, available).isCar) return InstantiateCar(host, available, position, rotation);
    GetLog().Error("GameController: the scene has no car and the settings list none to create");
    return nullptr;
}

// A template key takes precedence; otherwise a live vehicle is cloned at the given pose. Returns
// null when neither yields a car, and the caller then keeps the old one.
CarController* GameController::Rebuild(const VehicleTemplate& from, CarController* old,
                                       const host::Vector3& position, const host::Quaternion& rotation) {
    if (!from.Template.Empty()) return InstantiateCar(GetHost(), from.Template, &position, &rotation);
    // The scene vehicle copied may be the very car repaired before; the car itself is then the
    // closest thing to what it was built from.
    VehicleController* source = Alive(from.SceneVehicle);
    if (!source) source = old;
    if (!source) return nullptr;
    host::Node* copy = host::Clone(source->GetNode(), position, rotation);
    if (!copy) return nullptr;
    if (auto* car = copy->GetComponent<CarController>()) return car;
    GetLog().Error("GameController: {0} is not a car to repair from", source->GetNode().Name());
    // The clone already exists in the scene, so it has to be removed before giving up.
    GetHost().Destroy(*copy);
    return nullptr;
}

// Replaces the car with a fresh one where it stands, or at the start position if there is no live
// car. The old car is destroyed only after the new one exists.
void GameController::TryResetCar() {
    host::Vector3 position;
    host::Quaternion rotation;
    SpawnPose(position, rotation);
    CarController* old = Alive(playerCar1_);
    if (old) {
        position = old->GetNode().Position();
        rotation = old->GetNode().Rotation();
    }
    // Raised by 2 along the up axis, so a car at height 0.5 is rebuilt at 2.5, clear of the old
    // one still there.
    const host::Vector3 lifted = position + host::Vector3::Up() * 2.0f;

    CarController* fresh = nullptr;
    if (const int i = old ? IndexOf(AllVehicles, old) : -1;
        i >= 0 && static_cast<std::size_t>(i) < VehicleTemplates.size()) {
        fresh = Rebuild(VehicleTemplates[static_cast<std::size_t>(i)], old, lifted, rotation);
        if (!fresh) return;  // the old car stays rather than leave the player with none
        // The new car takes over the old slot, so the index still leads to the same template on
        // the next repair.
        AllVehicles[static_cast<std::size_t>(i)] = fresh;
        if (const int j = IndexOf(AllCars, old); j >= 0) AllCars[static_cast<std::size_t>(j)] = fresh;
    } else {
        // No car, or one built by an earlier repair of that kind: both come from the first car the
        // templates hold, and neither joins the lists.
        const auto isCar = [this](const VehicleTemplate& entry) {
            return entry.Template.Empty() ? dynamic_cast<CarController*>(Alive(entry.SceneVehicle)) != nullptr
                                          : Inspect(GetHost(), entry.Template).isCar;
        };
        const auto first = std::find_if(VehicleTemplates.begin(), VehicleTemplates.end(), isCar);
        if (first != VehicleTemplates.end()) fresh = Rebuild(*first, old, lifted, rotation);
        if (!fresh) {
            GetLog().Error("GameController: no car to repair from");
            return;
        }
    }
    // The new car is set before UpdateSelectedCars runs, which sees that the player still holds
    // the old one and replaces the player object.
    SetPlayerCar1(fresh);
    if (old) GetHost().Destroy(old->GetNode());
    UpdateSelectedCars();
}

void GameController::RestartScene() {
    host::Host& host = GetHost();
    host.LoadScene(host.ActiveScene().BuildIndex());
}

void GameController::SetNextCar() {
    // The old car's listener is switched off here; UpdateSelectedCar switches on the next car's,
    // so the two are not both left enabled.
    if (CarController* car = Alive(playerCar1_))
        if (auto* listener = car->GetNode().GetComponent<host::AudioListener>()) listener->SetEnabled(false);
    // A car destroyed since start is skipped rather than handed to the player as none.
    std::erase_if(AllCars, [](const host::Ref<CarController>& car) { return !Alive(car); });
    if (AllCars.empty()) return;
    // With three cars and the player in the last, n is 3, one past the range 0 to 2, and Repeat
    // wraps it to the first. A car missing from the list gives -1 + 1 = 0, also the first.
    const int n = PlayerCar1() ? IndexOf(AllCars, PlayerCar1()) + 1 : 1;
    const int next = MathExtentions::Repeat(n, 0, static_cast<int>(AllCars.size()) - 1);
    SetPlayerCar1(AllCars[static_cast<std::size_t>(next)]);
    UpdateSelectedCars();
}

void GameController::ChangeTimeScale(float delta) {
    host::Time& time = GetHost().GetTime();
    // The lower bound of 0.1 keeps repeated presses from stopping time or turning it negative.
    time.SetTimeScale(host::Mathf::Clamp(time.TimeScale() + delta, 0.1f, 2.0f));
    if (!TimeScaleText) return;
    // The label shows only away from normal speed. Steps of 0.1 do not add up exactly in float,
    // hence Approximately instead of ==.
    OtherExtentions::SetActive(*TimeScaleText, !host::Mathf::Approximately(time.TimeScale(), 1.0f));
    // Six significant digits: steps of 0.1 in float read "0.9", not "0.89999974".
    TimeScaleText->Text = host::Format("Time scale: {0:g}", time.TimeScale());
}

void GameController::UpdateSelectedCars() {
    SetPlayer1(UpdateSelectedCar(Player1(), PlayerCar1()));
}

// Returns the player now bound to the car: the one passed in if it already drives that car,
// otherwise a new instance. The caller must store the result, since the old player may have been
// destroyed.
InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
    host::Host& host = GetHost();
    const GameBalance::ResourcesSettings* resources = B::ResourcesSettings(host);
    const host::TemplateRef<PlayerController> none;
    const host::TemplateRef<PlayerController>& playerTemplate =
        !resources ? none
                   : (host::IsTouchPlatform(host) ? resources->PlayerControllerTemplate_ForMobile
                                                  : resources->PlayerControllerTemplate);

    if (player && player->IsPendingDestroy()) player = nullptr;
    if (player && player->Car() != car) {
        // The car is read from the player before the player is destroyed, because ReleaseCar needs
        // both the car and the player's node to tell whose control it holds.
        CarController* left = player->Car();
        host::Node& playerNode = player->GetNode();
        host.Destroy(playerNode);
        ReleaseCar(left, playerNode);
        player = nullptr;
    }
    if (!player) player = host::Instantiate(host, playerTemplate);

    if (player && player->Initialize(car)) {
        const std::string& name = player->Vehicle()->GetNode().Name();
        player->GetNode().SetName("PlayerController_" + name);
        GetLog().Info("Player for {0} is initialized", name);
    }

    // Runs for a kept player as well, so the car ends up with an enabled listener, added if it had
    // none.
    if (car) {
        auto* listener = car->GetNode().GetComponent<host::AudioListener>();
        if (!listener) listener = car->GetNode().AddComponent<host::AudioListener>();
        listener->SetEnabled(true);
    }
    return player;
}

}  // namespace Zorvan
