#pragma once

#include <tuple>
#include <vector>

#include "foundation/ICarControl.h"
#include "game/InitializePlayer.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector2.h"
#include "host/reflect/Fields.h"

namespace host {
class Input;
class StateHasher;
}  // namespace host

namespace Zorvan {

class CarLighting;

// The player's driver: polls the named inputs and the touch panel every frame, smooths the
// steering, tracks a view drag for the camera and forwards one-shot commands to the car.
class UserInput : public InitializePlayer, public ICarControl {
public:
    float HorizontalChangeSpeed = 10;   // steering units per second
    float CameraRotateSensitivity = 1;  // factor on the pointer movement in ViewDelta

    static constexpr auto Fields() {
        return std::tuple_cat(InitializePlayer::Fields(),
                              host::FieldList(ZORVAN_FIELD(UserInput, HorizontalChangeSpeed),
                                              ZORVAN_FIELD(UserInput, CameraRotateSensitivity)));
    }

    // ---- Run-time state, read by the camera ----
    host::Vector2 PrevMousePos;  // pixels, the pointer at the previous sample
    host::Vector2 ViewDelta;     // pointer movement since then x CameraRotateSensitivity
    bool ManualCameraRotation = false;
    float TargetHorizontal = 0;  // unsmoothed steering target
    int FingerIDRotateCamera = 0;
    host::Ref<Zorvan::CarLighting> CarLighting;  // none when the car has no lighting

    host::Event<> OnChangeViewAction;
    host::Event<> OnDestroyAction;

    explicit UserInput(host::Node& node);
    ~UserInput() override;

    // Every live UserInput, in creation order.
    static const std::vector<UserInput*>& Inputs();

    // ---- ICarControl ----
    float Acceleration() const override { return acceleration_; }
    float BrakeReverse() const override { return brakeReverse_; }
    float Horizontal() const override { return horizontal_; }
    float Pitch() const override { return pitch_; }
    bool HandBrake() const override { return handBrake_; }
    bool Boost() const override { return boost_; }

    // Takes over the car's driving unless a route-following AI drives it.
    bool Initialize(VehicleController* vehicle) override;

    void OnLeftTurn();
    void OnRightTurn();
    void OnAlarm();
    // Whether a UI element lies under the screen point.
    bool IsPointerOverUIObject(host::Vector2 position) const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void HashState(host::StateHasher& hasher) const;

private:
    // The named-input and touch parts of Update, in the order it runs them.
    void UpdateViewDrag(const host::Input& input);
    void UpdateTouchDrag(const host::Input& input);
    void CarCommands(const host::Input* input);
    void LightCommands(const host::Input* input);
    // Says once per game that the car lacks a feature a control was pressed for.
    void TellMissing(const char* feature, const char* controls) const;
    void Unlist();

    float horizontal_ = 0;
    float acceleration_ = 0;
    float brakeReverse_ = 0;
    float pitch_ = 0;
    bool handBrake_ = false;
    bool boost_ = false;

    // Touch-panel clicks, kept so exactly these are removed when the input dies.
    host::Subscription onLights_;
    host::Subscription onLeftTurn_;
    host::Subscription onRightTurn_;
    host::Subscription onAlarm_;
    host::Subscription onResetCar_;
    host::Subscription onTrailer_;
};

}  // namespace Zorvan
