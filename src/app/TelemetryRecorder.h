#pragma once

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"

namespace Zorvan {
class CarController;
}
namespace engine {
class OutputFile;
}

namespace app {

// Writes one CSV row of a car's state per physics step (as the step begins) to an open output.
// Angles in degrees (velocity_angle is the body slip, + sliding right), yaw_rate in deg/s
// (+ turning right), lateral_g (+ right) and longitudinal_g (+ forward) are the body's
// acceleration over the last step; each wheel's slip ratio and slip angle (radians) follow.
class TelemetryRecorder final : public host::Component {
public:
    using host::Component::Component;

    host::Ref<Zorvan::CarController> Car;
    engine::OutputFile* Out = nullptr;  // not owned

    // The header naming the columns of a car with that many wheels.
    static void WriteHeader(engine::OutputFile& out, int wheels);
    void FixedUpdate() override;

private:
    host::Vector3 velocity_;  // the last row's
    bool hasVelocity_ = false;
};

}  // namespace app
