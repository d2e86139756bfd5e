#pragma once

#include <tuple>
#include <vector>

#include "feedback/CarLightType.h"
#include "feedback/LightObject.h"
#include "feedback/TurnsStates.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"
#include "host/reflect/Fields.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

class CarController;
class TrailerController;

// The car's lamps by group and what drives them: the headlight toggle, brake lamps with the
// pedal, reversing lamps in reverse, and the blinking indicators and hazard lights. A trailer's
// lighting can hang on as AdditionalLighting and repeats every command.
class CarLighting : public host::Component {
public:
    float TurnsSwitchHalfRepeatTime = 0.5f;  // s on and s off of one blink
    std::vector<host::Ref<LightObject>> MainLights;
    std::vector<host::Ref<LightObject>> LeftTurnLights;
    std::vector<host::Ref<LightObject>> RightTurnLights;
    std::vector<host::Ref<LightObject>> BrakeLights;
    std::vector<host::Ref<LightObject>> ReverseLights;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(CarLighting, TurnsSwitchHalfRepeatTime).Positive(),
                            ZORVAN_FIELD(CarLighting, MainLights), ZORVAN_FIELD(CarLighting, LeftTurnLights),
                            ZORVAN_FIELD(CarLighting, RightTurnLights),
                            ZORVAN_FIELD(CarLighting, BrakeLights),
                            ZORVAN_FIELD(CarLighting, ReverseLights)));
    }

    // ---- Run-time state ----
    bool InBrake = false;
    bool MainLightsIsOn = false;  // the headlight toggle
    host::RoutineHandle TurnsRoutine;
    std::vector<host::Ref<LightObject>> ActiveTurns;
    TurnsStates CurrentTurnsState = TurnsStates::Off;

    host::Event<CarLightType, bool> OnSetActiveLight;

    explicit CarLighting(host::Node& node) : host::Component(node) {}

    CarController* Car() const;
    void SetCar(CarController* car);
    CarLighting* AdditionalLighting() const;
    void SetAdditionalLighting(CarLighting* lighting) { additional_ = lighting; }

    void OnChangeGear(int gear);
    // The car coupled or uncoupled a trailer: the coupled trailer's lighting mirrors this one from
    // now on; an unhooked trailer's goes dark.
    void OnConnectTrailer();
    // A trailer's lighting: its authored CarLighting, else the one on its own node.
    static CarLighting* LightingOf(const TrailerController& trailer);
    // Headlights on if off, off if on; a car without headlights ignores it.
    void SwitchMainLights();
    void SetActiveMainLights(bool value);
    void SetActiveBrake(bool value);
    void SetActiveReverse(bool value);
    // An indicator command: the state shown now again switches the indicators off, any other
    // state replaces it at once.
    void TurnsEnable(TurnsStates state);
    void TurnsDisable();
    void SwithOffAllLights();
    static void InitSoftSwitches(const std::vector<host::Ref<LightObject>>& lights);

    void Start() override;
    void Update() override;

    void HashState(host::StateHasher& hasher) const;

private:
    void SetGroup(std::vector<host::Ref<LightObject>> CarLighting::*group, CarLightType type, bool value);
    void TurnsEnableHere(TurnsStates state);
    std::vector<CarLighting*> Chain();
    host::Routine Blink(TurnsStates state);

    host::Ref<CarController> car_;
    host::Ref<CarLighting> additional_;
    host::Subscription gearSubscription_;
    host::Subscription trailerSubscription_;
};

}  // namespace Zorvan
