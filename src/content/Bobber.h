#pragma once

#include "host/core/Component.h"
#include "host/math/Curve.h"
#include "host/reflect/Fields.h"

namespace content {

// Moves its node up and down along an authored height curve, with a little Perlin wander so that
// copies placed side by side do not move in lock step.
class Bobber : public host::Component {
public:
    using host::Component::Component;

    host::Curve Height;   // m over one period, time 0..1
    float Period = 2;     // s
    float Wander = 0.1f;  // m of noise added on top

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(Bobber, Height), ZORVAN_FIELD(Bobber, Period),
                                              ZORVAN_FIELD(Bobber, Wander)));
    }

    void Start() override;
    void Update() override;

private:
    float baseY_ = 0;
    float seed_ = 0;
};

}  // namespace content
