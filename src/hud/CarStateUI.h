#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/DamageableObject.h"
#include "game/InitializePlayer.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"
#include "host/math/Color.h"
#include "host/reflect/Fields.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiText.h"
#include "hud/RpmState.h"

namespace Zorvan {

// The player's car overlay: speed and unit, gear, tachometer needle and fill coloured by the rev
// state, turbo needle, boost bar, handbrake/ABS/TCS icons that fade out, and a top view of the
// wheels and the engine coloured by their health.
class CarStateUI : public InitializePlayer {
public:
    static constexpr std::string_view NeutralGear = "N";
    static constexpr std::string_view RearGear = "R";

    // ---- Authored ----
    float UpdateSpeedTime = 0;  // s between speed refreshes; 0 refreshes every frame
    host::Ref<host::UiText> CurrentSpeedText;
    host::Ref<host::UiText> CurrentGearText;
    host::Ref<host::UiText> MeasurementUnits;
    host::Ref<host::UiImage> GearCircleImage;  // coloured with the rev state
    host::Ref<host::UiImage> ArrowImage;       // coloured with the rev state
    host::Ref<host::Node> ArrowRotateTransform;
    float ZeroRpmArrowAngle = 0;  // deg
    float MaxRpmArrowAnle = 0;    // deg
    host::Ref<host::UiImage> FillTachometrImage;
    float ZeroRpmFill = 0;
    float MaxRpmFill = 0;
    host::Color LowRpmColor;
    host::Color MediumRpmColor;
    host::Color HighRpmColor;
    float ChangeColorSpeed = 10;  // fraction of the colour change per second
    host::Ref<host::Node> TurboStateGO;
    host::Ref<host::Node> TurboArrowTransform;
    float ZeroTurboAngle = 0;   // deg
    float MaxTurboAngle = -90;  // deg
    host::Ref<host::Node> BoostStateGO;
    host::Ref<host::UiImage> BoostFillImage;
    float ZeroBoostFillAmount = 0;
    float MaxBoostFillAmount = 1;
    host::Ref<host::UiImage> ABSIcon;        // optional
    host::Ref<host::UiImage> TCSIcon;        // optional
    host::Ref<host::UiImage> HandbrakeIcon;  // optional
    host::Ref<host::UiImage> WheelImageRef;  // copied once per wheel, then hidden
    host::Ref<host::UiImage> EngineImage;
    host::Color FullHPPartColor;
    host::Color HightHPPartColor;  // the blend's end near full health
    host::Color LowHPPartColor;    // the blend's end near zero health
    host::Color DeadPartColor;
    float MaxLocalDistanceBetweenWheels = 20;  // UI units from the diagram's centre to the farthest wheel

    static constexpr auto Fields() {
        return std::tuple_cat(
            InitializePlayer::Fields(),
            host::FieldList(
                ZORVAN_FIELD(CarStateUI, UpdateSpeedTime), ZORVAN_FIELD(CarStateUI, CurrentSpeedText),
                ZORVAN_FIELD(CarStateUI, CurrentGearText), ZORVAN_FIELD(CarStateUI, MeasurementUnits),
                ZORVAN_FIELD(CarStateUI, GearCircleImage), ZORVAN_FIELD(CarStateUI, ArrowImage),
                ZORVAN_FIELD(CarStateUI, ArrowRotateTransform), ZORVAN_FIELD(CarStateUI, ZeroRpmArrowAngle),
                ZORVAN_FIELD(CarStateUI, MaxRpmArrowAnle), ZORVAN_FIELD(CarStateUI, FillTachometrImage),
                ZORVAN_FIELD(CarStateUI, ZeroRpmFill), ZORVAN_FIELD(CarStateUI, MaxRpmFill),
                ZORVAN_FIELD(CarStateUI, LowRpmColor), ZORVAN_FIELD(CarStateUI, MediumRpmColor),
                ZORVAN_FIELD(CarStateUI, HighRpmColor), ZORVAN_FIELD(CarStateUI, ChangeColorSpeed),
                ZORVAN_FIELD(CarStateUI, TurboStateGO), ZORVAN_FIELD(CarStateUI, TurboArrowTransform),
                ZORVAN_FIELD(CarStateUI, ZeroTurboAngle), ZORVAN_FIELD(CarStateUI, MaxTurboAngle),
                ZORVAN_FIELD(CarStateUI, BoostStateGO), ZORVAN_FIELD(CarStateUI, BoostFillImage),
                ZORVAN_FIELD(CarStateUI, ZeroBoostFillAmount), ZORVAN_FIELD(CarStateUI, MaxBoostFillAmount),
                ZORVAN_FIELD(CarStateUI, ABSIcon), ZORVAN_FIELD(CarStateUI, TCSIcon),
                ZORVAN_FIELD(CarStateUI, HandbrakeIcon), ZORVAN_FIELD(CarStateUI, WheelImageRef),
                ZORVAN_FIELD(CarStateUI, EngineImage), ZORVAN_FIELD(CarStateUI, FullHPPartColor),
                ZORVAN_FIELD(CarStateUI, HightHPPartColor), ZORVAN_FIELD(CarStateUI, LowHPPartColor),
                ZORVAN_FIELD(CarStateUI, DeadPartColor),
                ZORVAN_FIELD(CarStateUI, MaxLocalDistanceBetweenWheels)));
    }

    // ---- Run-time state ----
    int CurrentGear = 0;  // the gear last written to the gear text
    float UpdateSpeedTimer = 0;
    RpmState CurrentRpmState = RpmState::Low;
    host::RoutineHandle SetColorRoutine;                // empty while no colour transition runs
    std::vector<host::Ref<host::UiImage>> WheelImages;  // in wheel order
    // One entry per health subscription made at binding; dropping an entry unsubscribes.
    struct PartAction {
        host::Ref<DamageableObject> Part;
        host::Subscription Action;
    };
    std::vector<PartAction> ActionsDict;

    explicit CarStateUI(host::Node& node) : InitializePlayer(node) {}

    // Binds and builds the damage diagram; binding again first drops the previous diagram.
    bool Initialize(VehicleController* vehicle) override;
    // Colours `image` from the part's current health (not from the change an event carries).
    void OnChangeHealthPart(const DamageableObject* part, host::UiImage* image) const;
    // Blends the gear text, gear ring and needle towards `target`; start it with StartRoutine.
    host::Routine DoSetColor(host::Color target);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe(DamageableObject& part, host::UiImage* image);
    void ClearDiagram();
    void UpdateSpeed(float dt);
    void UpdateGear(const CarController& car);
    void UpdateTachometer(const CarController& car);
    void UpdateRpmState(const CarController& car);
    void UpdateTurboAndBoost(const CarController& car);
    void UpdateWarnings(const CarController& car, float dt);
    static void SetIconAlpha(host::UiImage* icon, float alpha);
    void ApplyRevColor(const host::Color& color) const;
};

}  // namespace Zorvan
