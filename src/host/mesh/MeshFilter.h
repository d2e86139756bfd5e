#pragma once

#include <memory>
#include <tuple>

#include "host/core/Component.h"
#include "host/mesh/Mesh.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace host {

// Holds the mesh a node shows (and may collide with). Several filters can share one mesh;
// MeshInstance() gives this filter its own copy on first use, so deforming one car body leaves
// the others alone.
class MeshFilter final : public Component {
public:
    // The authored mesh, used while no mesh has been set from code.
    AssetRef<Mesh> MeshAsset;

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), FieldList(ZORVAN_FIELD(MeshFilter, MeshAsset)));
    }

    explicit MeshFilter(Node& node) : Component(node) {}

    // The mesh in use, shared or this filter's own; none when there is none.
    std::shared_ptr<Mesh> SharedMesh() const;
    // Replaces the mesh; the filter no longer owns a copy.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);
    // This filter's own mesh: a copy of the shared one made on the first call (an empty mesh when
    // there is none), which then also becomes SharedMesh().
    std::shared_ptr<Mesh> MeshInstance();
    bool OwnsMesh() const { return ownsMesh_; }

private:
    mutable std::shared_ptr<Mesh> mesh_;
    bool ownsMesh_ = false;
};

}  // namespace host
