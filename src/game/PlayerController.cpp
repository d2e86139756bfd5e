#include "game/PlayerController.h"

#include "host/Host.h"
#include "host/Node.h"

namespace Zorvan {

bool PlayerController::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) {
        GetHost().Destroy(GetNode());
        return false;
    }
    for (const host::Ref<InitializePlayer>& component : InitializeObjects) {
        if (component) component->Initialize(vehicle);
    }
    return true;
}

}  // namespace Zorvan
