/*
 * Gives the registry the rigid body, collider, joint and wheel component types, each under a name
 * string, in one function that keeps no state of its own.
 */
#include "host/wheels/RegisterPhysicsComponents.h"

#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/ConfigurableJoint.h"
#include "host/physics/HingeJoint.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/RigidBody.h"
#include "host/physics/SphereCollider.h"
#include "host/physics/TerrainCollider.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/wheels/WheelCollider.h"

namespace host {

// Each line pairs a C++ type with its name. The compiler can't check that the two agree, so a
// renamed or added component needs both halves edited here.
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
