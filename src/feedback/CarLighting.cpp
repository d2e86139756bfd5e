#include "feedback/CarLighting.h"

#include "host/reflect/StateHash.h"

namespace Zorvan {

void CarLighting::SwitchMainLights() {
    MainLightsIsOn = !MainLightsIsOn;
}

void CarLighting::TurnsEnable(TurnsStates state) {
    CurrentTurnsState = CurrentTurnsState == state ? TurnsStates::Off : state;
}

void CarLighting::HashState(host::StateHasher& hasher) const {
    hasher.Add(MainLightsIsOn);
    hasher.Add(static_cast<int>(CurrentTurnsState));
}

}  // namespace Zorvan
