#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Bounds.h"
#include "host/physics/PhysicsMaterial.h"
#include "host/reflect/Fields.h"

namespace host {

class PhysicsWorld;
class RigidBody;

enum class ColliderShape { None, Box, Sphere, Capsule, Mesh, Terrain, Plane };

// Base of the collision shapes. A collider belongs to the nearest RigidBody on its node or an
// ancestor (all of that body's colliders form one compound shape); with none it is static
// geometry. Its layer is its node's. The authored fields may change at any time; the physics
// backend applies the change at the start of the next physics step.
class Collider : public Component {
public:
    bool IsTrigger = false;  // reports overlaps (OnTriggerEnter/Exit) instead of colliding
    PhysicsMaterial Material;

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(),
                              FieldList(ZORVAN_FIELD(Collider, IsTrigger), ZORVAN_FIELD(Collider, Material)));
    }

    ~Collider() override;

    virtual ColliderShape ShapeType() const = 0;
    // The body this collider is part of: the nearest enabled RigidBody on its node or above.
    RigidBody* AttachedRigidBody() const;
    // The shape's box in the node's own coordinates, and around it in world space.
    virtual Bounds LocalBounds() const = 0;
    Bounds GetBounds() const;

    // ---- For the physics backend ----
    void* PhysicsHandle() const { return handle_; }
    void SetPhysicsHandle(void* handle) { handle_ = handle; }
    // The world is going away.
    void DetachPhysics() {
        world_ = nullptr;
        handle_ = nullptr;
    }

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Node& node) : Component(node) {}

private:
    PhysicsWorld* world_ = nullptr;
    void* handle_ = nullptr;
};

}  // namespace host
