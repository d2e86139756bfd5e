#pragma once

namespace host {
class ComponentRegistry;
}

namespace Zorvan {

// The foundation's components (DamageableObject, MoveableDO) and settings assets ("Settings",
// "GameSettings", "ResourcesSettings", "LayerSettings") under their data names.
void RegisterFoundationComponents(host::ComponentRegistry& registry);

}  // namespace Zorvan
