/*
 * Registers InputSettings through RegisterAsset, as an asset and not a component.
 */
#include "host/RegisterInputAssets.h"

#include "host/ComponentRegistry.h"
#include "host/InputSettings.h"

namespace host {

void RegisterInputAssets(ComponentRegistry& registry) {
    registry.RegisterAsset<InputSettings>("InputSettings");
}

}  // namespace host
