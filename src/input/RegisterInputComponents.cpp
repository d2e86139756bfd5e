/*
 * Registers the player input and touch panel components under the string names by which the
 * registry can find them.
 */
#include "input/RegisterInputComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "input/TouchPanelStatus.h"
#include "input/UserInput.h"
#include "input/touch/CustomButton.h"
#include "input/touch/MobileButtonsPanel.h"
#include "input/touch/MobileUI.h"

namespace Zorvan {

void RegisterInputComponents(host::ComponentRegistry& registry) {
    // Lookups through Find use this string, not the C++ type.
    registry.Register<UserInput>("UserInput");
    registry.Register<MobileUI>("MobileUI");
    registry.Register<CustomButton>("CustomButton");
    registry.Register<MobileButtonsPanel>("MobileButtonsPanel");
    registry.Register<TouchPanelStatus>("TouchPanelStatus");
}

}  // namespace Zorvan
