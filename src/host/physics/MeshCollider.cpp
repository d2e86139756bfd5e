/*
 * Finds the mesh a collider uses, caches it once found and measures its box from the vertices.
 */
#include "host/physics/MeshCollider.h"

#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"

namespace host {

std::shared_ptr<Mesh> MeshCollider::SharedMesh() const {
    if (!resolved_) {
        if (!MeshAsset.Empty()) {
            mesh_ = MeshAsset.Shared(GetHost());
            // Set whatever Shared returned, so the asset is asked only once.
            resolved_ = true;
        } else if (auto* filter = GetNode().GetComponent<MeshFilter>()) {
            mesh_ = filter->SharedMesh();
            resolved_ = mesh_ != nullptr;  // a filter added or filled later is still picked up
        }
    }
    return mesh_;
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    // Holds for null too: after a null mesh is set, neither asset nor filter is consulted.
    resolved_ = true;
}

Bounds MeshCollider::LocalBounds() const {
    const auto mesh = SharedMesh();
    if (!mesh || mesh->vertices.empty()) return {};
    Bounds b(mesh->vertices.front(), {});
    for (const Vector3& v : mesh->vertices)
        b.Encapsulate(v);
    return b;
}

}  // namespace host
