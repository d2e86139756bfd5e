/*
 * Runs a frame without drawing: it collects the views, adds up what they contain into stats_ and
 * runs the overlay. The size is read from the host's Screen on each Render, so a size changed
 * there is picked up by the next frame.
 */
#include "engine/render/NullRenderer.h"

#include "host/core/Screen.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/RenderRegistry.h"
#include "host/render/TrailRenderer.h"

namespace engine {

NullRenderer::NullRenderer(host::Host& host, int width, int height)
    : Renderer(host), width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {
    host.Statics<host::Screen>().SetSize(width_, height_);
}

void NullRenderer::Render() {
    host::Screen& screen = host_.Statics<host::Screen>();
    width_ = screen.Width();
    height_ = screen.Height();
    const FrameInfo& frame = collector_.Collect(host_, width_, height_);
    stats_.views = static_cast<int>(frame.views.size());
    stats_.visibleRenderers = 0;
    stats_.lights = 0;
    for (const ViewInfo& v : frame.views) {
        // Get is called for the cache's bookkeeping alone, as the callback builds nothing; the
        // cache's upload count is reported below as meshUploads.
        for (std::uint32_t i : v.visible)
            meshes_.Get(frame.items[i].mesh, [](Seen&, const host::Mesh&) {});
        stats_.visibleRenderers += static_cast<int>(v.visible.size());
        stats_.lights += static_cast<int>(v.lights.size());
    }
    stats_.drawCalls = 0;
    stats_.meshUploads = meshes_.Uploads();
    auto& registry = host_.Statics<host::RenderRegistry>();
    stats_.particles = 0;
    for (const host::ParticleEmitter* e : registry.emitters.Items())
        stats_.particles += e->ParticleCount();
    stats_.trailVertices = 0;
    // Each position counts as two vertices, so 10 positions add 20. No camera mask or view is
    // considered here.
    for (const host::TrailRenderer* t : registry.trails.Items())
        stats_.trailVertices += 2 * t->PositionCount();
    if (host_.GetTime().FrameCount() % 64 == 0) meshes_.Sweep([](Seen&) {});
    RunOverlay(width_, height_);
}

}  // namespace engine
