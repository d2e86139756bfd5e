#pragma once

namespace host {
class StateHasher;
}

namespace Zorvan {

class BaseAIControl;

// Getting a stuck car going again: a driver pressing on without moving waits ReverceWaitTime,
// then reverses with opposite steering for ReverceTime; stuck again within
// BetweenReverceTimeForReset of the last reverse (or of the start of the game), it resets the car
// instead. Each driver that uses it carries its own copy of this state.
class StuckRecovery {
public:
    bool Reverse = false;       // a reverse manoeuvre is running
    float ReverseTimer = 0;     // s
    float LastReverceTime = 0;  // game time at which the last reverse ended
    int Recoveries = 0;         // reverses started and resets made, for race results

    // At the end of a forward step, after it set Horizontal and Vertical. `reverseVertical` is the
    // driver's reverse command, written as Vertical when a reverse starts.
    void CheckStuck(BaseAIControl& driver, float reverseVertical);
    // Runs in place of the forward step while Reverse is set; the controls set when it began hold.
    void ReverseStep(const BaseAIControl& driver);

    void HashState(host::StateHasher& hasher) const;

protected:
    StuckRecovery() = default;
    ~StuckRecovery() = default;
    StuckRecovery(const StuckRecovery&) = default;
    StuckRecovery& operator=(const StuckRecovery&) = default;
};

}  // namespace Zorvan
