/*
 * Chooses which renderer draws, makes it the host's service and runs the 2-D overlay for whichever
 * one is in use. InstallRenderer tries OpenGL unless the null renderer was asked for, falls back
 * to it only under Auto, and points the render hook at the installed object last.
 */
#include "engine/render/Renderer.h"

#include <cstdlib>

#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::RunOverlay(int width, int height) {
    batch_.Begin(width, height);
    if (overlay_) overlay_(batch_);
    stats_.overlayQuads = static_cast<int>(batch_.QuadCount());
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x && *x) || (wayland && *wayland);
}

Renderer* InstallRenderer(host::Host& host, const RenderOptions& options) {
    std::unique_ptr<Renderer> renderer;
    if (options.kind != RendererKind::Null) {
        std::string error;
        renderer = GlRenderer::Create(host, options, error);
        if (!renderer) {
            if (options.kind == RendererKind::Gl) {
                host.GetLog().Error("OpenGL renderer unavailable: {0}", error);
                return nullptr;
            }
            host.GetLog().WarningOnce("render-fallback", "OpenGL renderer unavailable ({0}); drawing nothing",
                                      error);
        }
    }
    if (!renderer) renderer = std::make_unique<NullRenderer>(host, options.width, options.height);
    Renderer& installed = host.Install<Renderer>(std::move(renderer));
    // The hook holds a bare pointer to an object the host owns, so it is set only after Install
    // has taken ownership.
    host.SetRenderHook([r = &installed] { r->Render(); });
    return &installed;
}

}  // namespace engine
