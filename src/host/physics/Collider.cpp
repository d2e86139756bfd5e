/*
 * Registers a collider with the physics world while it is enabled, and answers from the node tree
 * which body it belongs to and what box it fills in world space. A non-null world_ marks it as
 * registered.
 */
#include "host/physics/Collider.h"

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Matrix4x4.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"

namespace host {

Collider::~Collider() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    if (world_) return;
    if (auto* world = GetHost().Service<PhysicsWorld>()) {
        world_ = world;
        world->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
    world_ = nullptr;
    handle_ = nullptr;
}

RigidBody* Collider::AttachedRigidBody() const {
    for (const Node* n = &GetNode(); n; n = n->Parent())
        for (std::size_t i = 0; i < n->ComponentCount(); ++i)
            if (auto* body = dynamic_cast<RigidBody*>(&n->GetComponentAt(i)))
                if (body->IsActiveAndEnabled()) return body;
    return nullptr;
}

Bounds Collider::GetBounds() const {
    const Bounds local = LocalBounds();
    const Matrix4x4& m = GetNode().LocalToWorldMatrix();
    const Vector3 lo = local.Min(), hi = local.Max();
    Bounds world(m.MultiplyPoint3x4(lo), {});
    // Corner 0 seeded the box; the bits of i pick hi or lo per axis, so i = 5 gives (hi.x, lo.y,
    // hi.z). Rotation can make any corner the extreme one.
    for (int i = 1; i < 8; ++i)
        world.Encapsulate(
            m.MultiplyPoint3x4({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    return world;
}

}  // namespace host
