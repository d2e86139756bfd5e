/*
 * Feeds the player's car overlay from the bound vehicle. Initialize drops the old damage diagram,
 * builds a new one and hooks part health to image colours; from then on those colours change
 * through health events, while Update polls speed, gear, revs, turbo, boost and warning lamps each
 * frame. Gear and rev state are cached so that text and colour transitions are touched only on a
 * change. The health callbacks capture this object, so their subscriptions are dropped on
 * rebinding and in OnDestroy.
 */
#include "hud/CarStateUI.h"

#include <string>

#include "foundation/B.h"
#include "host/core/Host.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Clone.h"
#include "hud/Needle.h"
#include "vehicle/CarController.h"
#include "vehicle/VehicleController.h"
#include "vehicle/Wheel.h"

namespace Zorvan {

namespace {

void SetShown(host::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

// A zero reference reads as empty rather than as infinity.
float Fraction(float value, float reference) {
    return reference != 0 ? value / reference : 0.0f;
}

}  // namespace

void CarStateUI::Awake() {
    InitializePlayer::Awake();
    // Without game settings the label falls back to kmh.
    if (MeasurementUnits) {
        const GameBalance::GameSettings* settings = B::GameSettings(GetHost());
        const bool mile = settings && settings->EnumMeasurementSystem == MeasurementSystem::Mile;
        MeasurementUnits->Text = mile ? "mph" : "kmh";
    }
}

// Can run repeatedly. With no vehicle bound it stops after clearing the diagram and hiding the
// turbo and boost panels.
bool CarStateUI::Initialize(VehicleController* vehicle) {
    ClearDiagram();
    InitializePlayer::Initialize(vehicle);
    const CarController* car = Car();
    SetShown(TurboStateGO.Get(), car && car->Engine.EnableTurbo);
    SetShown(BoostStateGO.Get(), car && car->Engine.EnableBoost);
    if (!Vehicle()) return IsInitialized();

    // Damage diagram: a top view in which the farthest wheel (in 3-D) lies
    // MaxLocalDistanceBetweenWheels from the centre.
    const std::vector<host::Ref<Wheel>>& wheels = Vehicle()->Wheels;
    float farthest = 0;
    for (const host::Ref<Wheel>& wheel : wheels)
        if (wheel) farthest = host::Mathf::Max(farthest, wheel->LocalPositionOnAwake().Magnitude());
    // With the farthest wheel 2 units out and a limit of 20 the scale is 10, so a wheel at x 0.8,
    // z 1.5 lands at (8, 15). If every wheel sits at the origin, the scale is 0 and division by
    // zero is avoided.
    const float scale = farthest > 0 ? MaxLocalDistanceBetweenWheels / farthest : 0.0f;
    if (host::UiImage* wheelTemplate = WheelImageRef.Get()) {
        host::Node& templateNode = wheelTemplate->GetNode();
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            Wheel* wheel = wheels[i].Get();
            if (!wheel) continue;
            host::Node* copy = host::Clone(templateNode, templateNode.Parent());
            if (!copy) continue;
            copy->SetName(templateNode.Name() + "_" + std::to_string(i));
            // The template is already hidden when the display is bound again.
            copy->SetActive(true);
            // Seen from above, the car's z axis becomes the diagram's y; height counts only
            // towards the scale.
            const host::Vector3& p = wheel->LocalPositionOnAwake();
            copy->SetLocalPosition({p.x * scale, p.z * scale, 0});
            host::UiImage* image = copy->GetComponent<host::UiImage>();
            WheelImages.emplace_back(image);
            Subscribe(*wheel, image);
        }
        templateNode.SetActive(false);
    }

    if (EngineImage) {
        DamageableObject* engine = car ? car->EngineDamageableObject.Get() : nullptr;
        // Hidden when there is no engine part, so a rebind to such a vehicle leaves no stale
        // colour on show.
        EngineImage->GetNode().SetActive(engine != nullptr);
        if (engine) Subscribe(*engine, EngineImage.Get());
    }

    // Lamps start unlit, whatever alpha they were authored with or had under the previous vehicle.
    for (host::UiImage* icon : {HandbrakeIcon.Get(), ABSIcon.Get(), TCSIcon.Get()})
        SetIconAlpha(icon, 0);
    return IsInitialized();
}

// The callback holds Refs and resolves them when the event fires, and OnChangeHealthPart ignores a
// null on either side.
void CarStateUI::Subscribe(DamageableObject& part, host::UiImage* image) {
    host::Ref<DamageableObject> partRef(part);
    host::Ref<host::UiImage> imageRef(image);
    PartAction& entry = ActionsDict.emplace_back();
    entry.Part = partRef;
    entry.Action = part.OnChangeHealthAction.Subscribe(
        [this, partRef, imageRef](float) { OnChangeHealthPart(partRef.Get(), imageRef.Get()); });
    // Colours the image at once, since the event reports only later changes.
    OnChangeHealthPart(&part, image);
}

void CarStateUI::ClearDiagram() {
    // Unsubscribes before the images go, so no health event is still wired to an image being
    // destroyed.
    ActionsDict.clear();
    for (const host::Ref<host::UiImage>& image : WheelImages)
        if (image) GetHost().Destroy(image->GetNode());
    WheelImages.clear();
}

// The end colours are separate from the blend: health 1 gives the full colour, 0 the dead colour,
// and 0.5 the midpoint of the low and high colours.
void CarStateUI::OnChangeHealthPart(const DamageableObject* part, host::UiImage* image) const {
    if (!part || !image) return;
    const float h = part->HealthPercent();
    if (h >= 1)
        image->Color = FullHPPartColor;
    else if (h <= 0)
        image->Color = DeadPartColor;
    else
        image->Color = host::Lerp(LowHPPartColor, HightHPPartColor, h);
}

host::Routine CarStateUI::DoSetColor(host::Color target) {
    // Starts from the colour on screen, so a transition that interrupts another continues without
    // a jump. With no gear text, start equals target and the colour applies immediately.
    const host::Color start = CurrentGearText ? CurrentGearText->Color : target;
    float t = 0;
    while (t < 1) {
        t += GetTime().DeltaTime() * ChangeColorSpeed;
        ApplyRevColor(host::Lerp(start, target, t));
        co_await host::NextFrame();
    }
    // The last step can carry t past 1, so the exact target is set once more before the handle is
    // emptied.
    ApplyRevColor(target);
    SetColorRoutine = {};
}

void CarStateUI::ApplyRevColor(const host::Color& color) const {
    if (CurrentGearText) CurrentGearText->Color = color;
    if (GearCircleImage) GearCircleImage->Color = color;
    if (ArrowImage) ArrowImage->Color = color;
}

void CarStateUI::Update() {
    if (!IsInitialized() || !Vehicle()) return;
    const float dt = GetTime().DeltaTime();
    // Speed needs only a vehicle; everything after the car check needs a CarController.
    UpdateSpeed(dt);
    const CarController* car = Car();
    if (!car) return;
    UpdateGear(*car);
    UpdateTachometer(*car);
    UpdateRpmState(*car);
    UpdateTurboAndBoost(*car);
    UpdateWarnings(*car, dt);
}

void CarStateUI::UpdateSpeed(float dt) {
    // Counts down between refreshes to keep the digits readable; an interval of 0 never enters
    // this branch.
    if (UpdateSpeedTimer > 0) {
        UpdateSpeedTimer -= dt;
        return;
    }
    if (CurrentSpeedText)
        CurrentSpeedText->Text = std::to_string(host::Mathf::RoundToInt(Vehicle()->SpeedInHour()));
    UpdateSpeedTimer = UpdateSpeedTime;
}

void CarStateUI::UpdateGear(const CarController& car) {
    // A shift in progress shows as neutral.
    const int gear = car.InChangeGear() ? 0 : car.CurrentGear();
    if (gear == CurrentGear) return;
    CurrentGear = gear;
    if (!CurrentGearText) return;
    // Moved in whole: assigning the short labels in place makes GCC 12 at -O3 warn of an overlap
    // that cannot happen (-Wrestrict).
    CurrentGearText->Text = gear < 0    ? std::string(RearGear)
                            : gear == 0 ? std::string(NeutralGear)
                                        : std::to_string(gear);
}

void CarStateUI::UpdateTachometer(const CarController& car) {
    const float r = Fraction(car.EngineRPM, car.MaxRPM());
    SetNeedle(ArrowRotateTransform.Get(), host::Mathf::Lerp(ZeroRpmArrowAngle, MaxRpmArrowAnle, r));
    if (FillTachometrImage) FillTachometrImage->FillAmount = host::Mathf::Lerp(ZeroRpmFill, MaxRpmFill, r);
}

void CarStateUI::UpdateRpmState(const CarController& car) {
    const float cutOff = car.Engine.CutOffRPM;
    RpmState state = RpmState::Low;
    // With a cut-off of 7000, High starts above 6700 and Medium above 5500; High is tested first
    // because its range also meets the Medium test.
    if (car.EngineRPM > cutOff - 300)
        state = RpmState::High;
    else if (car.EngineRPM > cutOff - 1500)
        state = RpmState::Medium;
    if (state == CurrentRpmState) return;
    CurrentRpmState = state;
    // Two transitions running together would both write the same colours each frame, so the old
    // one stops first.
    StopRoutine(SetColorRoutine);
    const host::Color target = state == RpmState::High     ? HighRpmColor
                               : state == RpmState::Medium ? MediumRpmColor
                                                           : LowRpmColor;
    SetColorRoutine = StartRoutine(DoSetColor(target));
}

void CarStateUI::UpdateTurboAndBoost(const CarController& car) {
    if (car.Engine.EnableTurbo)
        SetNeedle(TurboArrowTransform.Get(),
                  host::Mathf::Lerp(ZeroTurboAngle, MaxTurboAngle, car.CurrentTurbo));
    if (car.Engine.EnableBoost && BoostFillImage)
        BoostFillImage->FillAmount = host::Mathf::Lerp(ZeroBoostFillAmount, MaxBoostFillAmount,
                                                       Fraction(car.BoostAmount, car.Engine.BoostAmount));
}

// The icon's alpha is the lamp's state; what it holds (a backing, its label) fades with it, so an
// unlit lamp leaves nothing behind.
void CarStateUI::SetIconAlpha(host::UiImage* icon, float alpha) {
    if (!icon) return;
    icon->Color.a = alpha;
    for (host::UiGraphic* part : icon->GetNode().GetComponentsInChildren<host::UiGraphic>(true))
        if (part != icon) part->SetTint({1, 1, 1, alpha});
}

void CarStateUI::UpdateWarnings(const CarController& car, float dt) {
    // A full fade takes a tenth of a second: at dt 0.02 the step is 0.2, or about five frames.
    const float step = dt * 10;
    const auto show = [step](host::UiImage* icon, bool on) {
        // Lights at once but fades out, so a brief activation stays visible; the icon's own alpha
        // carries the fade between frames.
        if (icon) SetIconAlpha(icon, on ? 1.0f : host::Mathf::MoveTowards(icon->Color.a, 0, step));
    };
    show(HandbrakeIcon.Get(), car.InHandBrake());
    show(ABSIcon.Get(), car.ABSIsActive);
    show(TCSIcon.Get(), car.Steer.TCS > 0 && car.TCSMultiplayer < 1);
}

void CarStateUI::OnDestroy() {
    // Releases the callbacks that capture this object before the base class tears down.
    ActionsDict.clear();
    InitializePlayer::OnDestroy();
}

}  // namespace Zorvan
