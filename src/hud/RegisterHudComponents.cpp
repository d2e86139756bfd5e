/*
 * Registers the HUD components under the string names by which the registry can find their types.
 */
#include "hud/RegisterHudComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "hud/CarStateUI.h"
#include "hud/DashboardInsideCar.h"
#include "hud/DisappearingText.h"
#include "hud/RaceHud.h"
#include "hud/WorldLabel.h"

namespace Zorvan {

void RegisterHudComponents(host::ComponentRegistry& registry) {
    registry.Register<CarStateUI>("CarStateUI");
    registry.Register<DashboardInsideCar>("DashboardInsideCar");
    // The leading :: marks the two types declared outside namespace Zorvan.
    registry.Register<::DisappearingText>("DisappearingText");
    registry.Register<::WorldLabel>("WorldLabel");
    registry.Register<RaceHud>("RaceHud");
}

}  // namespace Zorvan
