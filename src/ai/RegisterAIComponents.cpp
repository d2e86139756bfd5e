/*
 * Fills a component registry with the AI route, trigger and driver components and with the config
 * assets for them. Each entry goes in under a string equal to its unqualified C++ class name, and
 * other code may find a type by that string. The race, drift and pursuit assets also pass
 * BaseAIConfigAsset as a second type argument.
 */
#include "ai/RegisterAIComponents.h"

#include "ai/AIPath.h"
#include "ai/AITrigger.h"
#include "ai/BaseAIConfigAsset.h"
#include "ai/BaseAIControl.h"
#include "ai/DriftAIConfigAsset.h"
#include "ai/DriftAIControl.h"
#include "ai/PositioningAIControl.h"
#include "ai/PursuitAIConfigAsset.h"
#include "ai/PursuitAIControl.h"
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
    // Registered ahead of the three assets below that name it as their second type argument, so it
    // is already known when they go in.
    registry.RegisterAsset<GameBalance::BaseAIConfigAsset>("BaseAIConfigAsset");
    registry.RegisterAsset<GameBalance::RaceAIConfigAsset, GameBalance::BaseAIConfigAsset>(
        "RaceAIConfigAsset");
    registry.Register<DriftAIControl>("DriftAIControl");
    registry.RegisterAsset<GameBalance::DriftAIConfigAsset, GameBalance::BaseAIConfigAsset>(
        "DriftAIConfigAsset");
    registry.Register<PursuitAIControl>("PursuitAIControl");
    registry.RegisterAsset<GameBalance::PursuitAIConfigAsset, GameBalance::BaseAIConfigAsset>(
        "PursuitAIConfigAsset");
}

}  // namespace Zorvan
