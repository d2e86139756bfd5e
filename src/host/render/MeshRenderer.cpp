/*
 * Resolves which mesh, materials, property values and bounds a renderer uses, and lists it in the
 * host's RenderRegistry while enabled. Assigned meshes and materials take precedence over authored
 * asset keys, and a mesh can also come from a MeshFilter on the same node. Materials are resolved
 * on first use and stay shared until Materials() replaces them with private copies; ownsMaterials_
 * records which state holds.
 */
#include "host/render/MeshRenderer.h"

#include <algorithm>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/TransformBounds.h"
#include "host/mesh/MeshFilter.h"
#include "host/render/RenderRegistry.h"

namespace host {

MeshRenderer::~MeshRenderer() {
    if (registered_) GetHost().Statics<RenderRegistry>().renderers.Remove(this);
}

void MeshRenderer::OnEnable() {
    GetHost().Statics<RenderRegistry>().renderers.Add(this);
    registered_ = true;
}

void MeshRenderer::OnDisable() {
    GetHost().Statics<RenderRegistry>().renderers.Remove(this);
    registered_ = false;
    visible_ = false;
}

std::shared_ptr<Mesh> MeshRenderer::SharedMesh() const {
    if (mesh_) return mesh_;
    if (!MeshAsset.Empty()) return MeshAsset.Shared(GetHost());
    const Node& node = GetNode();
    // The lookup is cached, including a result of none, until the node's component revision
    // changes. A filter awaiting destruction is looked up again even if the revision has not
    // moved.
    if (!filterKnown_ || filterRevision_ != node.ComponentsRevision() ||
        (filter_ && filter_->IsPendingDestroy())) {
        filter_ = node.GetComponent<MeshFilter>();
        filterRevision_ = node.ComponentsRevision();
        filterKnown_ = true;
    }
    return filter_ ? filter_->SharedMesh() : nullptr;
}

// Without SubMeshes, index 0 covers the whole mesh and others are empty. Ranges are cut to the
// index list and to whole triangles: of 10 indices, start 3 and count 9 becomes count 7, then 6.
SubMesh MeshRenderer::SubMeshRange(const Mesh& mesh, int index) const {
    const int total = static_cast<int>(mesh.triangles.size());
    if (SubMeshes.empty()) return index == 0 ? SubMesh{0, total - total % 3} : SubMesh{};
    if (index < 0 || index >= static_cast<int>(SubMeshes.size())) return {};
    SubMesh s = SubMeshes[static_cast<std::size_t>(index)];
    s.IndexStart = std::clamp(s.IndexStart, 0, total);
    s.IndexCount = std::clamp(s.IndexCount, 0, total - s.IndexStart);
    s.IndexCount -= s.IndexCount % 3;
    return s;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::SharedMaterials() const {
    if (!materialsResolved_) {
        materialsResolved_ = true;
        materials_.clear();
        // Empty keys still take a null slot, so material positions match MaterialAssets.
        for (const auto& key : MaterialAssets)
            materials_.push_back(key.Empty() ? nullptr : key.Shared(GetHost()));
    }
    return materials_;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    materialsResolved_ = true;
    ownsMaterials_ = false;
}

std::shared_ptr<Material> MeshRenderer::SharedMaterial() const {
    const auto& list = SharedMaterials();
    return list.empty() ? nullptr : list.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Resolves the authored list first, which keeps the other slots; otherwise a later first
    // resolve would clear the material set here.
    SharedMaterials();
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
    ownsMaterials_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::Materials() {
    SharedMaterials();
    // Copies once, so edits through the result don't reach materials shared with other renderers.
    // Null slots become default materials.
    if (!ownsMaterials_) {
        for (auto& m : materials_)
            m = m ? std::make_shared<Material>(*m) : std::make_shared<Material>();
        ownsMaterials_ = true;
    }
    return materials_;
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    materialsResolved_ = true;
    // Treats the given materials as the renderer's own, so Materials() hands them out without
    // copying.
    ownsMaterials_ = true;
}

std::shared_ptr<Material> MeshRenderer::MaterialInstance() {
    const auto& list = Materials();
    return list.empty() ? nullptr : list.front();
}

const Material* MeshRenderer::MaterialFor(int index) const {
    const auto& list = SharedMaterials();
    if (list.empty()) return nullptr;
    // An index past the end uses the last material: with two materials, index 5 reads slot 1. The
    // slot itself may be null.
    const auto i = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1));
    return list[i].get();
}

host::Color MeshRenderer::EffectiveColor(const Material& material, std::string_view name) const {
    host::Color c;
    // A value in the property block overrides the material's without changing the material.
    if (block_.TryGetColor(name, c)) return c;
    return material.GetColor(name);
}

float MeshRenderer::EffectiveFloat(const Material& material, std::string_view name) const {
    float f = 0;
    if (block_.TryGetFloat(name, f)) return f;
    return material.GetFloat(name);
}

host::Bounds MeshRenderer::LocalBounds() const {
    return LocalBounds(SharedMesh());
}

host::Bounds MeshRenderer::LocalBounds(const std::shared_ptr<Mesh>& mesh) const {
    if (!mesh) return {};
    // Bounds of all zeros are taken as not computed, so they are measured from the vertices.
    const bool empty = mesh->bounds.extents == Vector3::Zero() && mesh->bounds.center == Vector3::Zero();
    if (!empty || mesh->vertices.empty()) return mesh->bounds;
    // Measures again only for another mesh or a new revision; the weak reference doesn't keep the
    // mesh alive.
    if (boundsMesh_.lock() != mesh || boundsRevision_ != mesh->Revision()) {
        boundsMesh_ = mesh;
        boundsRevision_ = mesh->Revision();
        Vector3 lo = mesh->vertices.front(), hi = lo;
        for (const Vector3& v : mesh->vertices) {
            lo = Min(lo, v);
            hi = Max(hi, v);
        }
        bounds_ = host::Bounds::FromMinMax(lo, hi);
    }
    return bounds_;
}

host::Bounds MeshRenderer::Bounds() const {
    return TransformBounds(GetNode().LocalToWorldMatrix(), LocalBounds());
}

}  // namespace host
