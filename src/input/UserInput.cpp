#include "input/UserInput.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "feedback/CarLighting.h"
#include "feedback/TurnsStates.h"
#include "foundation/ActionExtentions.h"
#include "foundation/MathExtentions.h"
#include "game/GameController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/input/Input.h"
#include "host/input/Touch.h"
#include "host/math/Mathf.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/StateHash.h"
#include "host/ui/UiEventSystem.h"
#include "input/CarFeatures.h"
#include "input/touch/MobileUI.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

namespace {

// The live inputs of one host; a scene change does not clear it.
struct InputRegistry {
    std::vector<UserInput*> inputs;
};

// Race and drift drivers keep their car when the player binds to it; a pursuit driver does not.
// They are recognised through the type registered as "PositioningAIControl" (Matches includes
// derived types), so this folder needs nothing from theirs.
bool IsRouteFollowingDriver(host::Host& host, const host::Component& driver) {
    const auto* type = host.Statics<host::ComponentRegistry>().Find("PositioningAIControl");
    return type && type->Matches(driver);
}

float Axis(const host::Input* input, std::string_view name) {
    return input ? input->GetAxis(name) : 0.0f;
}

bool Held(const host::Input* input, std::string_view name) {
    return input && input->GetButton(name);
}

bool Down(const host::Input* input, std::string_view name) {
    return input && input->GetButtonDown(name);
}

}  // namespace

UserInput::UserInput(host::Node& node) : InitializePlayer(node) {
    GetHost().Statics<InputRegistry>().inputs.push_back(this);
}

// A component that never woke gets no OnDestroy, yet must not stay listed.
UserInput::~UserInput() {
    Unlist();
}

const std::vector<UserInput*>& UserInput::Inputs() {
    static const std::vector<UserInput*> none;
    host::Host* h = host::Host::Current();
    return h ? h->Statics<InputRegistry>().inputs : none;
}

void UserInput::Unlist() {
    // Service, not Statics: nothing is created while the host tears down.
    if (InputRegistry* registry = GetHost().Service<InputRegistry>()) std::erase(registry->inputs, this);
}

bool UserInput::Initialize(VehicleController* vehicle) {
    InitializePlayer::Initialize(vehicle);
    CarController* car = Car();
    if (!car) return IsInitialized();
    CarLighting = car->GetNode().GetComponent<Zorvan::CarLighting>();
    host::Component* driver = car->OwnDriver();
    if (!driver || !IsRouteFollowingDriver(GetHost(), *driver)) car->SetCarControl(this);
    return IsInitialized();
}

void UserInput::OnLeftTurn() {
    if (CarLighting) CarLighting->TurnsEnable(TurnsStates::Left);
}

void UserInput::OnRightTurn() {
    if (CarLighting) CarLighting->TurnsEnable(TurnsStates::Right);
}

void UserInput::OnAlarm() {
    if (CarLighting) CarLighting->TurnsEnable(TurnsStates::Alarm);
}

bool UserInput::IsPointerOverUIObject(host::Vector2 position) const {
    host::UiEventSystem* events = GetHost().Service<host::UiEventSystem>();
    return events && !events->RaycastAll(position).empty();
}

// Binding has happened by now (the game controller binds a new player object at once), so the
// panel's buttons go to the car this input drives. The base's self-binding is not wanted here.
void UserInput::Start() {
    MobileUI* panel = MobileUI::Instance(GetHost());
    if (!panel) return;
    if (host::Ref<Zorvan::CarLighting> lighting = CarLighting) {
        if (panel->LightsButton)
            onLights_ = panel->LightsButton->OnClick.Subscribe([lighting] {
                if (lighting) lighting->SwitchMainLights();
            });
        if (panel->LeftTurnButton)
            onLeftTurn_ = panel->LeftTurnButton->OnClick.Subscribe([this] { OnLeftTurn(); });
        if (panel->RightTurnButton)
            onRightTurn_ = panel->RightTurnButton->OnClick.Subscribe([this] { OnRightTurn(); });
        if (panel->AlarmButton) onAlarm_ = panel->AlarmButton->OnClick.Subscribe([this] { OnAlarm(); });
    }
    if (Car()) {
        const host::Ref<VehicleController> vehicle = Vehicle();
        const host::Ref<CarController> car = Car();
        if (panel->ResetCarButton)
            onResetCar_ = panel->ResetCarButton->OnClick.Subscribe([vehicle] {
                if (vehicle) vehicle->ResetVehicle();
            });
        if (panel->TrailerButton)
            onTrailer_ = panel->TrailerButton->OnClick.Subscribe([car] {
                if (car) car->TryConnectDisconnectTrailer();
            });
    }
}

void UserInput::Update() {
    const host::Input* input = GetHost().Service<host::Input>();

    // Last frame's target: steering lags the input by one frame.
    horizontal_ = host::Mathf::MoveTowards(horizontal_, TargetHorizontal,
                                           HorizontalChangeSpeed * GetTime().DeltaTime());

    if (input) UpdateViewDrag(*input);

    // Throttle and brake are separate pedals: a touch brake leaves an axis throttle alone.
    const float vertical = Axis(input, "Vertical");
    acceleration_ =
        MobileUI::AccelerometrButtonPressed(GetHost()) ? 1.0f : MathExtentions::Clamp(vertical, 0, 1);
    brakeReverse_ = MobileUI::BrakeButtonPressed(GetHost())
                        ? 1.0f
                        : MathExtentions::Abs(MathExtentions::Clamp(vertical, -1, 0));

    if (MobileUI::LeftButtonPressed(GetHost()))
        TargetHorizontal = -1;
    else if (MobileUI::RightButtonPressed(GetHost()))
        TargetHorizontal = 1;
    else
        TargetHorizontal = Axis(input, "Horizontal");

    pitch_ = Axis(input, "Pitch");

    if (Car()) CarCommands(input);
    if (CarLighting) {
        LightCommands(input);
    } else if (Car() && (Down(input, "SwitchLights") || Down(input, "LeftTurn") || Down(input, "RightTurn") ||
                         Down(input, "AlarmTurn"))) {
        TellMissing("lights", "the lights, indicator and hazard controls do");
    }
}

void UserInput::UpdateViewDrag(const host::Input& input) {
    if (host::IsTouchPlatform(GetHost())) {
        UpdateTouchDrag(input);
        return;
    }
    ManualCameraRotation = input.GetMouseButton(0);
    // Sampled every frame, so a press never starts with the jump since the last drag.
    const host::Vector2 mouse = input.MousePosition();
    ViewDelta = (mouse - PrevMousePos) * CameraRotateSensitivity;
    PrevMousePos = mouse;
}

void UserInput::UpdateTouchDrag(const host::Input& input) {
    const std::vector<host::Touch>& touches = input.Touches();
    if (ManualCameraRotation) {
        const auto finger = std::find_if(touches.begin(), touches.end(), [this](const host::Touch& touch) {
            return touch.fingerId == FingerIDRotateCamera;
        });
        if (finger == touches.end()) {
            // The last delta stays for the camera to read until a new drag begins.
            ManualCameraRotation = false;
        } else {
            ViewDelta = (finger->position - PrevMousePos) * CameraRotateSensitivity;
            PrevMousePos = finger->position;
        }
    }
    // Checked again after a drag ended, so a finger that touched down as another lifted is seen.
    if (ManualCameraRotation || touches.empty()) return;
    const auto began = std::find_if(touches.begin(), touches.end(), [](const host::Touch& touch) {
        return touch.phase == host::TouchPhase::Began;
    });
    if (began == touches.end()) return;
    // A finger on a button drives the car, not the camera; later fingers wait for their own frame.
    if (IsPointerOverUIObject(began->position)) return;
    ManualCameraRotation = true;
    FingerIDRotateCamera = began->fingerId;
    ViewDelta = {};
    PrevMousePos = began->position;
}

void UserInput::TellMissing(const char* feature, const char* controls) const {
    const CarController* car = Car();
    GetLog().InfoOnce(std::string("missing-feature-") + feature, "{0} has no {1}: {2} nothing yet",
                      car ? car->GetNode().Name() : GetNode().Name(), feature, controls);
}

void UserInput::CarCommands(const host::Input* input) {
    CarController& car = *Car();
    const CarFeatures features = CarFeatures::Of(&car);
    if (Down(input, "NextGear")) car.NextGear();
    if (Down(input, "PrevGear")) car.PrevGear();
    if (Down(input, "ConnectTrailer")) {
        if (!features.Trailer) TellMissing("trailer coupling", "the trailer control does");
        car.TryConnectDisconnectTrailer();
    }
    if (Down(input, "Boost") && !features.Boost) TellMissing("boost", "the boost control does");
    if (Down(input, "ResetCar"))
        if (VehicleController* vehicle = Vehicle()) vehicle->ResetVehicle();
    if (Down(input, "ChangeView")) ActionExtentions::SafeInvoke(OnChangeViewAction);
    handBrake_ = Held(input, "HandBrake") || MobileUI::HandBrakeButtonPressed(GetHost());
    boost_ = Held(input, "Boost") || MobileUI::BoostButtonPressed(GetHost());
}

void UserInput::LightCommands(const host::Input* input) {
    if (Down(input, "SwitchLights")) CarLighting->SwitchMainLights();
    if (Down(input, "LeftTurn")) OnLeftTurn();
    if (Down(input, "RightTurn")) OnRightTurn();
    if (Down(input, "AlarmTurn")) OnAlarm();
}

void UserInput::HashState(host::StateHasher& hasher) const {
    for (float v : {horizontal_, acceleration_, brakeReverse_, pitch_, TargetHorizontal, PrevMousePos.x,
                    PrevMousePos.y, ViewDelta.x, ViewDelta.y})
        hasher.Add(v);
    for (bool b : {handBrake_, boost_, ManualCameraRotation})
        hasher.Add(b);
    hasher.Add(FingerIDRotateCamera);
}

void UserInput::OnDestroy() {
    Unlist();
    ActionExtentions::SafeInvoke(OnDestroyAction);
    for (host::Subscription* subscription :
         {&onLights_, &onLeftTurn_, &onRightTurn_, &onAlarm_, &onResetCar_, &onTrailer_})
        subscription->Reset();
}

}  // namespace Zorvan
