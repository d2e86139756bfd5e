#include "feedback/RegisterFeedbackComponents.h"

#include "feedback/CarLighting.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterFeedbackComponents(host::ComponentRegistry& registry) {
    registry.Register<CarLighting>("CarLighting");
}

}  // namespace Zorvan
