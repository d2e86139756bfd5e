/*
 * Answers from the track at the current game time, otherwise from Inputs.
 */
#include "app/ScriptedDriver.h"

#include "host/core/Time.h"

namespace app {

DriveInputs ScriptedDriver::Now() const {
    return Track ? Track->At(GetTime().NowPrecise()) : Inputs;
}

}  // namespace app
