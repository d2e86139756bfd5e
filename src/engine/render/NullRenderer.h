#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/RevisionCache.h"

namespace engine {

// The headless renderer: keeps meshes on the CPU (it only notes which mesh revisions it has
// seen), but otherwise runs a frame as the OpenGL one does: screen size, poses, culling and each
// MeshRenderer's visibility, light choice, and the overlay pass into a batch nobody draws.
class NullRenderer final : public Renderer {
public:
    NullRenderer(host::Host& host, int width, int height);

    std::string_view Name() const override { return "null"; }
    void Render() override;
    bool ReadPixels(Image& out) override {
        out = {};
        return false;
    }

private:
    struct Seen {};
    RevisionCache<host::Mesh, Seen> meshes_;
    int width_, height_;
};

}  // namespace engine
