#include "game/PlayerController.h"

#include "host/core/Host.h"
#include "host/core/Node.h"

namespace Zorvan {

bool PlayerController::Initialize(VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) {
        GetHost().Destroy(GetNode());
        return false;
    }
    for (const host::Ref<InitializePlayer>& component : InitializeObjects) {
        // Listing the player object itself would bind it again forever.
        if (component && component.Get() != this) component->Initialize(vehicle);
    }
    return true;
}

}  // namespace Zorvan
