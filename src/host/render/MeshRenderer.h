#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/math/Bounds.h"
#include "host/math/Color.h"
#include "host/mesh/Mesh.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/render/Material.h"
#include "host/render/PropertyBlock.h"

namespace host {

class MeshFilter;

// A run of the mesh's triangle indices drawn with one material slot.
struct SubMesh {
    int IndexStart = 0;  // into Mesh::triangles
    int IndexCount = 0;  // a multiple of 3

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(SubMesh, IndexStart), ZORVAN_FIELD(SubMesh, IndexCount));
    }
    friend bool operator==(const SubMesh&, const SubMesh&) = default;
};

// Draws a mesh with a list of materials, one per sub-mesh. The mesh is the renderer's own when it
// has one, else the node's MeshFilter's. Materials are shared until Materials() asks for this
// renderer's own copies (as breaking glass does); a PropertyBlock overrides named colours without
// copying anything. IsVisible() reports whether any camera saw the renderer in the last drawn frame.
class MeshRenderer final : public Component {
public:
    AssetRef<Mesh> MeshAsset;                        // empty: the MeshFilter's mesh
    std::vector<AssetRef<Material>> MaterialAssets;  // one per sub-mesh
    std::vector<SubMesh> SubMeshes;                  // empty: the whole mesh is sub-mesh 0
    bool CastShadows = true;
    bool ReceiveShadows = true;

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(MeshRenderer, MeshAsset), ZORVAN_FIELD(MeshRenderer, MaterialAssets),
                      ZORVAN_FIELD(MeshRenderer, SubMeshes), ZORVAN_FIELD(MeshRenderer, CastShadows),
                      ZORVAN_FIELD(MeshRenderer, ReceiveShadows)));
    }

    explicit MeshRenderer(Node& node) : Component(node) {}
    ~MeshRenderer() override;

    void OnEnable() override;
    void OnDisable() override;

    // ---- Mesh ----
    // The renderer's own mesh (set from code, else MeshAsset), else the MeshFilter's; may be none.
    std::shared_ptr<Mesh> SharedMesh() const;
    // A mesh of this renderer's own; nullptr goes back to MeshAsset / the MeshFilter.
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    int SubMeshCount() const { return SubMeshes.empty() ? 1 : static_cast<int>(SubMeshes.size()); }
    // Index range of a sub-mesh, clipped to the mesh's indices.
    SubMesh SubMeshRange(const Mesh& mesh, int index) const;

    // ---- Materials ----
    // Resolved from MaterialAssets on first use (missing assets read as none).
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const;
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> SharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copies, made on the first call; editing them changes this renderer only.
    const std::vector<std::shared_ptr<Material>>& Materials();
    // Gives the renderer this list as its own.
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    // Slot 0 of Materials(); none when the renderer has no material.
    std::shared_ptr<Material> MaterialInstance();
    bool OwnsMaterials() const { return ownsMaterials_; }
    // The material drawing sub-mesh `index` (the last one when there are fewer materials); none
    // when the list is empty.
    const Material* MaterialFor(int index) const;

    // ---- Property overrides ----
    void SetPropertyBlock(const PropertyBlock& block) { block_ = block; }
    void GetPropertyBlock(PropertyBlock& block) const { block = block_; }
    bool HasPropertyBlock() const { return !block_.IsEmpty(); }
    const PropertyBlock& Properties() const { return block_; }
    // A material property as this renderer draws it: the block's value when it has one.
    host::Color EffectiveColor(const Material& material, std::string_view name) const;
    float EffectiveFloat(const Material& material, std::string_view name) const;

    // ---- Bounds and visibility ----
    // The mesh's box in mesh coordinates (from its vertices when the mesh left it empty).
    host::Bounds LocalBounds() const;
    // The same for a mesh already fetched with SharedMesh (the renderers' per-frame path).
    host::Bounds LocalBounds(const std::shared_ptr<Mesh>& mesh) const;
    // The world box around the mesh as the node stands now.
    host::Bounds Bounds() const;
    // Seen by at least one enabled camera in the last frame drawn (false with no renderer installed).
    bool IsVisible() const { return visible_; }
    // The renderer's report after each frame it draws.
    void MarkVisibility(bool visible) { visible_ = visible; }

private:
    std::shared_ptr<Mesh> mesh_;
    mutable std::vector<std::shared_ptr<Material>> materials_;
    mutable bool materialsResolved_ = false;
    bool ownsMaterials_ = false;
    PropertyBlock block_;
    bool visible_ = false;
    bool registered_ = false;

    // The node's MeshFilter as last looked up, while the node's components stay as they were.
    mutable const MeshFilter* filter_ = nullptr;
    mutable std::uint32_t filterRevision_ = 0;
    mutable bool filterKnown_ = false;
    mutable std::weak_ptr<const Mesh> boundsMesh_;
    mutable std::uint64_t boundsRevision_ = 0;
    mutable host::Bounds bounds_;
};

}  // namespace host
