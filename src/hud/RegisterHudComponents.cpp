#include "hud/RegisterHudComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "hud/CarStateUI.h"
#include "hud/DashboardInsideCar.h"
#include "hud/RaceHud.h"

namespace Zorvan {

void RegisterHudComponents(host::ComponentRegistry& registry) {
    registry.Register<CarStateUI>("CarStateUI");
    registry.Register<DashboardInsideCar>("DashboardInsideCar");
    registry.Register<RaceHud>("RaceHud");
}

}  // namespace Zorvan
