#pragma once

#include "host/core/Component.h"
#include "host/core/Ref.h"

namespace Zorvan {
class CarController;
}
namespace engine {
class OutputFile;
}

namespace app {

// Writes one CSV row of a car's state per physics step (as the step begins) to an open output.
class TelemetryRecorder final : public host::Component {
public:
    using host::Component::Component;

    host::Ref<Zorvan::CarController> Car;
    engine::OutputFile* Out = nullptr;  // not owned

    // The header naming the columns of a car with that many wheels.
    static void WriteHeader(engine::OutputFile& out, int wheels);
    void FixedUpdate() override;
};

}  // namespace app
