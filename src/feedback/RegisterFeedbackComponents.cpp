#include "feedback/RegisterFeedbackComponents.h"

#include "host/ComponentRegistry.h"

namespace Zorvan {

void RegisterFeedbackComponents(host::ComponentRegistry& registry) {
    (void)registry;
}

}  // namespace Zorvan
