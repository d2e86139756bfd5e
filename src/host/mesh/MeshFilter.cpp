/*
 * Fetches the authored mesh lazily and replaces it with a private copy once a caller asks for one.
 */
#include "host/mesh/MeshFilter.h"

#include <utility>

namespace host {

std::shared_ptr<Mesh> MeshFilter::SharedMesh() const {
    if (!mesh_ && !MeshAsset.Empty()) mesh_ = MeshAsset.Shared(GetHost());
    return mesh_;
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    ownsMesh_ = false;
}

std::shared_ptr<Mesh> MeshFilter::MeshInstance() {
    if (ownsMesh_ && mesh_) return mesh_;
    const std::shared_ptr<Mesh> shared = SharedMesh();
    // Copies the whole Mesh, revision included, so later edits do not reach other holders.
    mesh_ = shared ? std::make_shared<Mesh>(*shared) : std::make_shared<Mesh>();
    ownsMesh_ = true;
    return mesh_;
}

}  // namespace host
