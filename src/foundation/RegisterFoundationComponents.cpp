/*
 * Binds the foundation's types to the string names that data uses for them, components through
 * Register and settings records through RegisterAsset. Renaming a string here breaks whatever
 * refers to the type by that name, "Settings" being the one the game loads.
 */
#include "foundation/RegisterFoundationComponents.h"

#include "foundation/DamageableObject.h"
#include "foundation/GameSettings.h"
#include "foundation/LayerSettings.h"
#include "foundation/MoveableDO.h"
#include "foundation/ResourcesSettings.h"
#include "foundation/Settings.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterFoundationComponents(host::ComponentRegistry& registry) {
    registry.Register<DamageableObject>("DamageableObject");
    registry.Register<MoveableDO>("MoveableDO");
    registry.RegisterAsset<GameBalance::Settings>("Settings");
    registry.RegisterAsset<GameBalance::GameSettings>("GameSettings");
    registry.RegisterAsset<GameBalance::ResourcesSettings>("ResourcesSettings");
    registry.RegisterAsset<GameBalance::LayerSettings>("LayerSettings");
}

}  // namespace Zorvan
