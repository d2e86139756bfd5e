#pragma once

namespace host {

class ComponentRegistry;

// Rigid bodies, colliders and joints.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace host
