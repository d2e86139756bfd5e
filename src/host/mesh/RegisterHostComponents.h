#pragma once

namespace host {

class ComponentRegistry;

// The engine's own component types that scenes may name (MeshFilter, ...).
void RegisterHostComponents(ComponentRegistry& registry);

}  // namespace host
