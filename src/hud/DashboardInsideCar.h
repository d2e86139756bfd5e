#pragma once

#include <tuple>

#include "foundation/DamageableObject.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

class CarController;

// The speed and rev needles of a cockpit dashboard inside a car. It is a damageable part itself:
// once broken, its needles stay where they were.
class DashboardInsideCar : public DamageableObject {
public:
    host::Ref<host::Node> SpeedArrow;  // speed needle pivot
    float MaxSpeed = 280;              // m/s at which the speed needle reaches MaxSpeedAngle
    float MinSpeedAngle = 30;          // deg
    float MaxSpeedAngle = 240;         // deg
    host::Ref<host::Node> RPMArrow;    // rev needle pivot
    float MinRPMAngle = 30;            // deg at 0 rpm
    float MaxRPMAngle = 240;           // deg at the engine's MaxRPM

    static constexpr auto Fields() {
        return std::tuple_cat(DamageableObject::Fields(),
                              host::FieldList(ZORVAN_FIELD(DashboardInsideCar, SpeedArrow),
                                              ZORVAN_FIELD(DashboardInsideCar, MaxSpeed),
                                              ZORVAN_FIELD(DashboardInsideCar, MinSpeedAngle),
                                              ZORVAN_FIELD(DashboardInsideCar, MaxSpeedAngle),
                                              ZORVAN_FIELD(DashboardInsideCar, RPMArrow),
                                              ZORVAN_FIELD(DashboardInsideCar, MinRPMAngle),
                                              ZORVAN_FIELD(DashboardInsideCar, MaxRPMAngle)));
    }

    // Run-time state: the car among this node's ancestors, found when it starts.
    host::Ref<CarController> Car;

    explicit DashboardInsideCar(host::Node& node) : DamageableObject(node) {}

    void Start() override;
    void Update() override;
    void OnDisable() override;
};

}  // namespace Zorvan
