#pragma once

#include <memory>

#include "host/mesh/Mesh.h"
#include "host/physics/Collider.h"
#include "host/reflect/AssetRef.h"

namespace host {

// A triangle mesh, or its convex hull. The mesh is the one set from code, else the authored
// asset, else the MeshFilter's on the same node (taken once, when first found; a filter that
// later switches to its own copy of the mesh does not change the collider's). The shape is
// rebuilt when a different mesh is set or the mesh's revision changes (Mesh::MarkChanged), so a
// dented body collides with its dents. Bodies that move need Convex; a concave mesh on a dynamic
// body is used as its hull (with a warning).
class MeshCollider final : public Collider {
public:
    AssetRef<Mesh> MeshAsset;
    bool Convex = false;

    static constexpr auto Fields() {
        return std::tuple_cat(Collider::Fields(), FieldList(ZORVAN_FIELD(MeshCollider, MeshAsset),
                                                            ZORVAN_FIELD(MeshCollider, Convex)));
    }

    explicit MeshCollider(Node& node) : Collider(node) {}

    std::shared_ptr<Mesh> SharedMesh() const;
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    ColliderShape ShapeType() const override { return ColliderShape::Mesh; }
    Bounds LocalBounds() const override;

private:
    mutable std::shared_ptr<Mesh> mesh_;
    mutable bool resolved_ = false;
};

}  // namespace host
