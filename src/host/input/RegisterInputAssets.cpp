/*
 * Ties the InputSettings type to the asset type name "InputSettings" in the caller's registry.
 */
#include "host/input/RegisterInputAssets.h"

#include "host/input/InputSettings.h"
#include "host/reflect/ComponentRegistry.h"

namespace host {

void RegisterInputAssets(ComponentRegistry& registry) {
    registry.RegisterAsset<InputSettings>("InputSettings");
}

}  // namespace host
