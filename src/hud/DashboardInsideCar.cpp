/*
 * Drives the speed and rev needles of a dashboard that is itself a damageable part. Start finds
 * the car among the node's parents, Update turns its readings into needle angles while health
 * remains, and OnDisable returns both needles to their minimum.
 */
#include "hud/DashboardInsideCar.h"

#include "host/core/Host.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "hud/Needle.h"
#include "vehicle/CarController.h"

namespace Zorvan {

void DashboardInsideCar::Start() {
    DamageableObject::Start();
    Car = GetNode().GetComponentInParent<CarController>();
    // Without a car there is nothing to display, so the node is destroyed.
    if (!Car) {
        GetLog().Error("Car in parent not found");
        GetHost().Destroy(GetNode());
    }
}

void DashboardInsideCar::Update() {
    // A broken dashboard keeps its needles where they were.
    if (Health <= 0) return;
    const CarController* car = Car.Get();
    if (!car) return;
    SetNeedle(SpeedArrow.Get(), host::Mathf::Lerp(MinSpeedAngle, MaxSpeedAngle,
                                                  host::Mathf::InverseLerp(0, MaxSpeed, car->CurrentSpeed)));
    // 3000 of 6000 rpm gives 0.5, halfway between the end angles; a zero maximum reads as 0.
    const float rpm = car->MaxRPM() != 0 ? car->EngineRPM / car->MaxRPM() : 0.0f;
    SetNeedle(RPMArrow.Get(), host::Mathf::Lerp(MinRPMAngle, MaxRPMAngle, rpm));
}

void DashboardInsideCar::OnDisable() {
    DamageableObject::OnDisable();
    SetNeedle(SpeedArrow.Get(), MinSpeedAngle);
    SetNeedle(RPMArrow.Get(), MinRPMAngle);
}

}  // namespace Zorvan
