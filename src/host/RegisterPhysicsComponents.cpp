/*
 * Registers the rigid body, the colliders and the joints as components, each under a string equal
 * to its class name. Register is instantiated with the concrete class, which is why each type's
 * own header is included above. A new physics component needs both its include and a line here.
 */
#include "host/RegisterPhysicsComponents.h"

#include "host/BoxCollider.h"
#include "host/CapsuleCollider.h"
#include "host/ComponentRegistry.h"
#include "host/ConfigurableJoint.h"
#include "host/HingeJoint.h"
#include "host/MeshCollider.h"
#include "host/PlaneCollider.h"
#include "host/RigidBody.h"
#include "host/SphereCollider.h"
#include "host/TerrainCollider.h"
#include "host/WheelCollider.h"

namespace host {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<RigidBody>("RigidBody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<TerrainCollider>("TerrainCollider");
    registry.Register<PlaneCollider>("PlaneCollider");
    registry.Register<HingeJoint>("HingeJoint");
    registry.Register<ConfigurableJoint>("ConfigurableJoint");
    registry.Register<WheelCollider>("WheelCollider");
}

}  // namespace host
