/*
 * Detects a driver that asks for forward motion while its car stands still, and gets it moving by
 * a timed reverse or a vehicle reset. CheckStuck runs while Reverse is clear and ReverseStep while
 * it is set. Both count in the same ReverseTimer, first as waiting time and then as reversing
 * time, so it is zeroed at each hand-over.
 */
#include "ai/StuckRecovery.h"

#include "ai/BaseAIControl.h"
#include "host/core/Time.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

namespace {
constexpr float PressingOn = 0.1f;  // Vertical above this counts as wanting to move
constexpr float Standing = 1;       // m/s below which the car is not moving
}  // namespace

void StuckRecovery::CheckStuck(BaseAIControl& driver, float reverseVertical) {
    CarController* car = driver.Car.Get();
    if (!car) return;
    const host::Time& time = driver.GetTime();
    const bool stuck = driver.Vertical() > PressingOn && car->CurrentSpeed < Standing;
    if (!stuck) {
        // One step of movement or of released throttle restarts the wait, so only an unbroken
        // standstill adds up.
        ReverseTimer = 0;
    } else if (ReverseTimer < driver.ReverceWaitTime()) {
        ReverseTimer += time.FixedDeltaTime();
    } else if (time.Now() - LastReverceTime > driver.BetweenReverceTimeForReset()) {
        driver.SetHorizontal(-driver.Horizontal());
        driver.SetVertical(reverseVertical);
        ReverseTimer = 0;
        Reverse = true;
        ++Recoveries;
    } else {
        driver.SetHorizontal(0);
        driver.SetVertical(0);
        car->ResetVehicle();
        ReverseTimer = 0;
        ++Recoveries;
    }
}

void StuckRecovery::ReverseStep(const BaseAIControl& driver) {
    const host::Time& time = driver.GetTime();
    if (ReverseTimer < driver.ReverceTime()) {
        ReverseTimer += time.FixedDeltaTime();
    } else {
        LastReverceTime = time.Now();
        ReverseTimer = 0;
        Reverse = false;
    }
}

// Recoveries is left out: it is a tally that no decision here reads.
void StuckRecovery::HashState(host::StateHasher& hasher) const {
    hasher.Add(Reverse);
    hasher.Add(ReverseTimer);
    hasher.Add(LastReverceTime);
}

}  // namespace Zorvan
