#include "ai/RegisterAIComponents.h"

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIConfigAsset.h"
#include "ai/BaseAIControl.h"
#include "ai/PositioningAIControl.h"
#include "ai/RaceAIConfigAsset.h"
#include "ai/RaceAIControl.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterAIComponents(host::ComponentRegistry& registry) {
    registry.Register<AIPath>("AIPath");
    registry.Register<AITrigger>("AITrigger");
    registry.Register<BaseAIControl>("BaseAIControl");
    // The player's input looks this name up to leave route drivers in their cars.
    registry.Register<PositioningAIControl>("PositioningAIControl");
    registry.Register<RaceAIControl>("RaceAIControl");
    registry.RegisterAsset<GameBalance::BaseAIConfigAsset>("BaseAIConfigAsset");
    registry.RegisterAsset<GameBalance::RaceAIConfigAsset, GameBalance::BaseAIConfigAsset>(
        "RaceAIConfigAsset");
}

}  // namespace Zorvan
