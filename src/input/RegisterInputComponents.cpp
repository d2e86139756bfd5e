#include "input/RegisterInputComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "input/CustomButton.h"
#include "input/MobileButtonsPanel.h"
#include "input/MobileUI.h"
#include "input/UserInput.h"

namespace Zorvan {

void RegisterInputComponents(host::ComponentRegistry& registry) {
    registry.Register<UserInput>("UserInput");
    registry.Register<MobileUI>("MobileUI");
    registry.Register<CustomButton>("CustomButton");
    registry.Register<MobileButtonsPanel>("MobileButtonsPanel");
}

}  // namespace Zorvan
