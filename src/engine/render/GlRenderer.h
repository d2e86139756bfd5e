#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/GlShaders.h"
#include "engine/render/Renderer.h"

namespace engine {

class GlContext;

// The OpenGL renderer: forward shading with the sun (shadow-mapped as the quality level allows)
// and up to 16 point and spot lights, hemisphere ambient light, fog and a sky gradient; emissive
// colours; alpha-blended transparent objects far to near; objects sharing a mesh and a material in
// instanced draws; terrain blending four layers by its splat
// map; trails as ribbons; all particles as camera-facing discs in one instanced draw; then the 2-D
// overlay. Frames are drawn into an offscreen framebuffer (read back by ReadPixels) and copied to
// the window when there is one. Meshes and textures are uploaded once and again when their
// revision changes.
class GlRenderer final : public Renderer {
public:
    // Opens the context (a window, a hidden window, or SDL's offscreen EGL surface without a display)
    // and builds every program. nullptr with `error` set when any of that fails.
    static std::unique_ptr<GlRenderer> Create(host::Host& host, const RenderOptions& options,
                                              std::string& error, bool openGlEs = false);
    ~GlRenderer() override;

    std::string_view Name() const override { return "opengl"; }
    void Render() override;
    bool ReadPixels(Image& out) override;
    bool CloseRequested() const override;

    // Waits until the GPU has finished every frame handed to it (for timing).
    void Finish();
    bool UsesEs() const;
    // Instanced and batched drawing (on by default); off, every object is its own draw call, which
    // must give the same picture.
    void SetInstancing(bool on);
    // Draws of different meshes in one state made by one multi-draw call, where the driver has
    // OpenGL 4.3 (on by default there); off, or on OpenGL ES and older drivers, each mesh's
    // instances are their own draw. The picture is the same.
    void SetMultiDraw(bool on);
    bool MultiDraw() const;
    GlContext& Context();

private:
    struct Impl;
    explicit GlRenderer(host::Host& host);

    std::unique_ptr<Impl> impl_;
};

// Compiles and links every program in `dialect` on the current context; the errors, one per
// failing program (none when all build).
std::vector<std::string> CheckShaders(ShaderDialect dialect);

}  // namespace engine
