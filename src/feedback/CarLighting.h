#pragma once

#include "feedback/TurnsStates.h"
#include "host/core/Component.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

// The car's headlight and indicator commands; the lamps they drive come with the lamp objects.
class CarLighting : public host::Component {
public:
    // ---- Run-time state ----
    bool MainLightsIsOn = false;  // the headlight toggle
    TurnsStates CurrentTurnsState = TurnsStates::Off;

    explicit CarLighting(host::Node& node) : host::Component(node) {}

    // Headlights on if off, off if on.
    void SwitchMainLights();
    // An indicator command: the state shown now again switches the indicators off, any other
    // state replaces it at once.
    void TurnsEnable(TurnsStates state);

    void HashState(host::StateHasher& hasher) const;
};

}  // namespace Zorvan
