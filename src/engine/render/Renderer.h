#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/Batch2D.h"
#include "engine/render/Image.h"
#include "engine/render/SceneFrame.h"
#include "host/core/Host.h"

namespace engine {

enum class RendererKind {
    Null,  // no window, no GPU: visibility, effects and the overlay still run
    Gl,    // OpenGL 3.3 core; fails (logged) when no context can be made
    Auto,  // OpenGL when a context can be made, else null (said once in the log)
};

struct RenderOptions {
    RendererKind kind = RendererKind::Auto;
    int width = 1280;  // pixels; the window's drawable size wins for a window
    int height = 720;
    bool window = false;  // a visible, resizable window (zorvan play); false: offscreen
    std::string title = "Zorvan";
};

// Counters of the last frame drawn (uploads: since the renderer started).
struct RenderStats {
    int views = 0;
    int visibleRenderers = 0;
    int drawCalls = 0;
    int multiDrawCommands = 0;  // the draws inside multi-draw calls (each call is one of drawCalls)
    int shadowCasters = 0;
    int lights = 0;
    int particles = 0;
    int trailVertices = 0;
    int overlayQuads = 0;
    std::uint64_t meshUploads = 0;
    std::uint64_t textureUploads = 0;
};

// Draws the host's scene once per frame from the render hook. Both implementations do the same
// CPU-side work (SceneCollector: poses, culling, each MeshRenderer's visibility, light choice) and
// run the overlay; only the OpenGL one produces pixels.
class Renderer {
public:
    using Overlay = std::function<void(Batch2D&)>;

    explicit Renderer(host::Host& host) : host_(host) {}
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual std::string_view Name() const = 0;
    // One frame (the host's render hook calls this after LateFrame).
    virtual void Render() = 0;
    // The last frame drawn, 3-D scene and overlay; false (image emptied) when there are no pixels.
    virtual bool ReadPixels(Image& out) = 0;
    // Whether the window asked to close (always false offscreen).
    virtual bool CloseRequested() const { return false; }

    // Called every frame after the 3-D scene with the 2-D batch to fill (the UI's draw pass).
    void SetOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
    // The batch filled by the last frame's overlay.
    const Batch2D& LastOverlay() const { return batch_; }
    const FrameInfo& LastFrame() const { return collector_.Frame(); }
    const RenderStats& Stats() const { return stats_; }
    host::Host& GetHost() const { return host_; }

protected:
    void RunOverlay(int width, int height);

    host::Host& host_;
    SceneCollector collector_;
    Overlay overlay_;
    Batch2D batch_;
    RenderStats stats_;
};

// Makes a renderer, installs it as the host's engine::Renderer service and hooks it into the
// frame (Host::SetRenderHook). nullptr, with the reason logged, when kind is Gl and OpenGL is not
// available. A renderer already installed is replaced.
Renderer* InstallRenderer(host::Host& host, const RenderOptions& options = {});

// True when a display server can be reached (DISPLAY or WAYLAND_DISPLAY set).
bool HasDisplay();

}  // namespace engine
