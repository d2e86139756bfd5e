#include "game/RegisterGameComponents.h"

#include "game/GameController.h"
#include "game/PlayerController.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterGameComponents(host::ComponentRegistry& registry) {
    registry.Register<GameController>("GameController");
    registry.Register<PlayerController>("PlayerController");
}

}  // namespace Zorvan
