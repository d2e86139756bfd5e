/*
 * Gives a node the meshes, materials and colliders of the piece its Params describe. Awake gets
 * the model from the host's PieceCache, then finds or creates the matching nodes under
 * "BuiltPiece", so it works alike on a new node and on a copy that already has them. Meshes and
 * materials are shared with the model rather than duplicated.
 */
#include "content/ScenePiece.h"

#include <string>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/render/MeshRenderer.h"

namespace content {

namespace {

// Looks at direct children only and returns the first with that name. Part names must therefore
// differ within a model, or two parts would end up on one node.
host::Node* Child(host::Node& parent, const std::string& name) {
    for (std::size_t i = 0; i < parent.ChildCount(); ++i)
        if (parent.GetChild(i).Name() == name) return &parent.GetChild(i);
    return nullptr;
}

}  // namespace

void ScenePiece::Awake() {
    host::Host& host = GetHost();
    model_ = host.Statics<PieceCache>().Get(Params);
    // A copy of a piece already has its nodes and colliders: it only lacks the meshes.
    host::Node* built = Child(GetNode(), "BuiltPiece");
    const bool fresh = built == nullptr;
    if (fresh) built = &host.CreateNode("BuiltPiece", &GetNode());
    for (const PieceModel::Part& part : model_->parts) {
        host::Node* node = Child(*built, part.name);
        if (!node) node = &host.CreateNode(part.name, built);
        auto* filter = node->GetComponent<host::MeshFilter>();
        if (!filter) filter = node->AddComponent<host::MeshFilter>();
        // A filter that owns its mesh keeps it, as does a renderer its materials below, so changes
        // made to one piece aren't overwritten with the shared ones.
        if (!filter->OwnsMesh()) filter->SetSharedMesh(part.mesh);
        auto* renderer = node->GetComponent<host::MeshRenderer>();
        if (!renderer) renderer = node->AddComponent<host::MeshRenderer>();
        if (!renderer->OwnsMaterials()) renderer->SetSharedMaterial(part.material);
    }
    if (model_->hull) {
        host::Node* node = Child(*built, "Collider");
        if (!node) node = &host.CreateNode("Collider", built);
        auto* collider = node->GetComponent<host::MeshCollider>();
        if (!collider) {
            collider = node->AddComponent<host::MeshCollider>();
            collider->Convex = true;
        }
        // Set on a copy too, since its collider may exist without the mesh; boxes hold just
        // numbers and are made only once.
        collider->SetSharedMesh(model_->hull);
    } else if (fresh) {
        for (std::size_t i = 0; i < model_->boxes.size(); ++i) {
            host::Node& node = host.CreateNode("Collider" + std::to_string(i), built);
            auto* box = node.AddComponent<host::BoxCollider>();
            box->Center = model_->boxes[i].center;
            box->Size = model_->boxes[i].size;
        }
    }
}

}  // namespace content
