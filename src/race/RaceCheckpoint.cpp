/*
 * Reports a vehicle entering the trigger to the host's race tracker, which decides whether the
 * pass counts; anything else is ignored.
 */
#include "race/RaceCheckpoint.h"

#include "host/core/Node.h"
#include "host/physics/Collider.h"
#include "race/RaceTracker.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

void RaceCheckpoint::OnTriggerEnter(host::Collider& other) {
    auto* car = other.GetNode().GetComponentInParent<VehicleController>();
    RaceTracker* race = RaceTracker::Instance(GetHost());
    if (car && race) race->Passed(*car, Index);
}

}  // namespace Zorvan
