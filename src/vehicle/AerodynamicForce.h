#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

class VehicleController;

// Pushes the vehicle above it down (and optionally forward) in proportion to its speed, at this
// node's position, so a few of them can shape the downforce over a car.
class AerodynamicForce : public host::Component {
public:
    float MaxForvardForce = 0;  // N along the local forward axis at MaxSpeed
    float MaxUpForce = -1000;   // N along the local up axis at MaxSpeed; negative pushes down
    float MaxSpeed = 100;       // m/s at which the force is full

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(AerodynamicForce, MaxForvardForce).Finite(),
                                              ZORVAN_FIELD(AerodynamicForce, MaxUpForce).Finite(),
                                              ZORVAN_FIELD(AerodynamicForce, MaxSpeed).Positive()));
    }

    host::Ref<VehicleController> Vehicle;

    explicit AerodynamicForce(host::Node& node) : host::Component(node) {}

    // The force applied at the vehicle's present speed, world axes.
    host::Vector3 CurrentForce() const;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace Zorvan
