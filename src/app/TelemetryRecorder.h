#pragma once

#include <cstdio>

#include "host/core/Component.h"
#include "host/core/Ref.h"

namespace Zorvan {
class CarController;
}

namespace app {

// Writes one CSV row of a car's state per physics step (as the step begins) to an open file.
class TelemetryRecorder final : public host::Component {
public:
    using host::Component::Component;

    host::Ref<Zorvan::CarController> Car;
    std::FILE* Out = nullptr;  // not owned

    // The header naming the columns of a car with that many wheels.
    static void WriteHeader(std::FILE* out, int wheels);
    void FixedUpdate() override;
};

}  // namespace app
