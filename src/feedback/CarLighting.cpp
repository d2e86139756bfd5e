/*
 * Turns the car's state and the driver's commands into lamp switches. Start sorts the child lamps
 * into groups and attaches to the car; after that, gear and trailer changes arrive as events,
 * while Update polls the brake. Commands walk the chain of linked lightings, so a coupled trailer
 * repeats them. Indicators blink in a routine per lighting, which shares ActiveTurns with the code
 * that stops it.
 */
#include "feedback/CarLighting.h"

#include <algorithm>

#include "foundation/ActionExtentions.h"
#include "host/core/Node.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"
#include "vehicle/TrailerController.h"

namespace Zorvan {

CarController* CarLighting::Car() const {
    return car_.Get();
}

CarLighting* CarLighting::AdditionalLighting() const {
    return additional_.Get();
}

// Detaches from the old car before attaching to the new one. The reversing lamps are put out
// because the old car's next gear change, which would have done it, no longer arrives here.
void CarLighting::SetCar(CarController* car) {
    if (car_) {
        gearSubscription_.Reset();
        trailerSubscription_.Reset();
        SetActiveReverse(false);
    }
    car_ = car;
    if (car) {
        gearSubscription_ = car->OnChangeGearAction.Subscribe([this](int gear) { OnChangeGear(gear); });
        trailerSubscription_ = car->OnConnectTrailer.Subscribe([this] { OnConnectTrailer(); });
        // A trailer coupled before this point sends no new event, so the link is made by hand.
        OnConnectTrailer();
    }
}

CarLighting* CarLighting::LightingOf(const TrailerController& trailer) {
    // The cast gives null for an unset reference as well as for a component of another type; both
    // fall back to the trailer's own node.
    if (auto* authored = dynamic_cast<CarLighting*>(trailer.CarLighting.Get())) return authored;
    return trailer.GetNode().GetComponent<CarLighting>();
}

void CarLighting::OnConnectTrailer() {
    const TrailerController* trailer = car_ ? car_->ConnectedTrailer.Get() : nullptr;
    CarLighting* now = trailer ? LightingOf(*trailer) : nullptr;
    CarLighting* before = additional_.Get();
    // An event that leaves the same trailer coupled must not darken its lamps.
    if (before == now) return;
    // A trailer that hooks on is not told the car's earlier commands; one unhooked goes dark.
    SetAdditionalLighting(now);
    // Called on the old lighting itself, because after the relinking this one's commands no longer
    // reach it.
    if (before) before->SwithOffAllLights();
}

void CarLighting::OnChangeGear(int gear) {
    SetActiveReverse(gear < 0);
}

void CarLighting::Start() {
    // A lamp that is already listed, for example one assigned by hand that is also a child, is not
    // added twice.
    auto add = [](std::vector<host::Ref<LightObject>>& list, LightObject* lamp) {
        for (const host::Ref<LightObject>& known : list)
            if (known.Get() == lamp) return;
        list.emplace_back(lamp);
    };
    for (LightObject* lamp : GetNode().GetComponentsInChildren<LightObject>()) {
        switch (lamp->CarLightType) {
            case CarLightType::Main:
                add(MainLights, lamp);
                break;
            case CarLightType::Brake:
                add(BrakeLights, lamp);
                break;
            case CarLightType::TurnLeft:
                add(LeftTurnLights, lamp);
                break;
            case CarLightType::TurnRight:
                add(RightTurnLights, lamp);
                break;
            case CarLightType::Reverse:
                add(ReverseLights, lamp);
                break;
        }
    }
    // A node without a CarController, such as a trailer's, gets null here and is then driven only
    // through another lighting's chain.
    SetCar(GetNode().GetComponent<CarController>());
    for (auto* group : {&MainLights, &ReverseLights, &BrakeLights, &LeftTurnLights, &RightTurnLights})
        InitSoftSwitches(*group);
}

void CarLighting::InitSoftSwitches(const std::vector<host::Ref<LightObject>>& lights) {
    for (const host::Ref<LightObject>& lamp : lights)
        if (lamp) lamp->TryInitSoftSwitch();
}

// Acts only when the pedal state changes, so lamps and listeners are not called every frame. A
// lighting without a car has InBrake false and so leaves alone the brake lamps that the towing car
// has lit.
void CarLighting::Update() {
    if (CarController* car = car_.Get()) {
        const bool braking = car->CurrentBrake > 0;
        if (braking != InBrake) {
            InBrake = braking;
            SetActiveBrake(braking);
        }
    } else if (InBrake) {
        InBrake = false;
        SetActiveBrake(false);
    }
}

std::vector<CarLighting*> CarLighting::Chain() {
    // This lighting and the ones mirroring it; a chain that comes back on itself ends there.
    std::vector<CarLighting*> chain;
    // If A links to B and B back to A, the result is A, B; without the search the walk would not
    // end.
    for (CarLighting* l = this; l && std::find(chain.begin(), chain.end(), l) == chain.end();
         l = l->additional_.Get())
        chain.push_back(l);
    return chain;
}

// The member pointer selects the same group in each lighting of the chain. The event fires once
// per lighting, even where that group has no lamps.
void CarLighting::SetGroup(std::vector<host::Ref<LightObject>> CarLighting::*group, CarLightType type,
                           bool value) {
    for (CarLighting* l : Chain()) {
        for (const host::Ref<LightObject>& lamp : l->*group)
            if (lamp) lamp->Switch(value, false);
        ActionExtentions::SafeInvoke(l->OnSetActiveLight, type, value);
    }
}

void CarLighting::SetActiveMainLights(bool value) {
    SetGroup(&CarLighting::MainLights, CarLightType::Main, value);
}
void CarLighting::SetActiveBrake(bool value) {
    SetGroup(&CarLighting::BrakeLights, CarLightType::Brake, value);
}
void CarLighting::SetActiveReverse(bool value) {
    SetGroup(&CarLighting::ReverseLights, CarLightType::Reverse, value);
}

void CarLighting::SwitchMainLights() {
    // Looks at this lighting's own lamps only, so a car without headlights does not toggle a
    // trailer's either.
    if (MainLights.empty()) return;
    MainLightsIsOn = !MainLightsIsOn;
    SetActiveMainLights(MainLightsIsOn);
}

void CarLighting::SwithOffAllLights() {
    SetActiveMainLights(false);
    SetActiveBrake(false);
    SetActiveReverse(false);
    TurnsEnable(TurnsStates::Off);
}

void CarLighting::TurnsEnable(TurnsStates state) {
    for (CarLighting* l : Chain())
        l->TurnsEnableHere(state);
}

// Each lighting compares the command with its own state: Left then Left ends in Off, Left then
// Right ends in Right.
void CarLighting::TurnsEnableHere(TurnsStates state) {
    // Must come first: it darkens the lamps in ActiveTurns, which the new routine replaces.
    TurnsDisable();
    if (CurrentTurnsState != state) {
        CurrentTurnsState = state;
        // For Off the new routine merely empties ActiveTurns and idles until the next command
        // stops it.
        TurnsRoutine = StartRoutine(Blink(state));
        return;
    }
    // The same command again switches the indicators off.
    if (state == TurnsStates::Right || state == TurnsStates::Alarm)
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, false);
    else if (state == TurnsStates::Left)
        ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, false);
    CurrentTurnsState = TurnsStates::Off;
}

// The routine is stopped before the lamps go out, as it may be halfway through a lit phase.
// CurrentTurnsState is left alone, because the caller still has to compare against it.
void CarLighting::TurnsDisable() {
    StopRoutine(TurnsRoutine);
    for (const host::Ref<LightObject>& lamp : ActiveTurns)
        if (lamp) lamp->Switch(false, false);
}

host::Routine CarLighting::Blink(TurnsStates state) {
    switch (state) {
        case TurnsStates::Alarm:
            ActiveTurns = LeftTurnLights;
            ActiveTurns.insert(ActiveTurns.end(), RightTurnLights.begin(), RightTurnLights.end());
            // Hazard lights are announced as TurnRight alone, and switching them off reports the
            // same type.
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
            break;
        case TurnsStates::Right:
            ActiveTurns = RightTurnLights;
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnRight, true);
            break;
        case TurnsStates::Left:
            ActiveTurns = LeftTurnLights;
            ActionExtentions::SafeInvoke(OnSetActiveLight, CarLightType::TurnLeft, true);
            break;
        case TurnsStates::Off:
            ActiveTurns.clear();
            break;
    }
    for (;;) {
        for (const host::Ref<LightObject>& lamp : ActiveTurns)
            if (lamp) lamp->Switch(true, false);
        co_await host::WaitSeconds(TurnsSwitchHalfRepeatTime);
        for (const host::Ref<LightObject>& lamp : ActiveTurns)
            if (lamp) lamp->Switch(false, false);
        co_await host::WaitSeconds(TurnsSwitchHalfRepeatTime);
    }
}

// The blink phase is left out, so states that differ only in it hash alike.
void CarLighting::HashState(host::StateHasher& hasher) const {
    hasher.Add(MainLightsIsOn);
    hasher.Add(static_cast<int>(CurrentTurnsState));
}

}  // namespace Zorvan
