#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

void RegisterFeedbackComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
