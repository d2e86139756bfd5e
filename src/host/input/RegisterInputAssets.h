#pragma once

namespace host {

class ComponentRegistry;

// The input map's asset type ("InputSettings").
void RegisterInputAssets(ComponentRegistry& registry);

}  // namespace host
