#pragma once

namespace host {

class ComponentRegistry;

// Rigid bodies, colliders, joints and wheel colliders: here, above both physics and wheels, so one
// call registers every physics component.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace host
