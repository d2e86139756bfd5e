/*
 * Runs a whole frame on OpenGL: collects what each view sees, draws the views into one shared
 * target, adds bloom and the 2-D overlay, then copies the result to the window if there is one.
 * Create opens the context before anything touches GL, then builds the passes and the shared
 * resources. The passes lean on GL state set around them, such as blending and depth writes, so
 * their order within a view matters. Drawing modes are kept as wishes and combined with what the
 * driver can do before they reach the passes.
 */
#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/GlBloomPass.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlFrameUniforms.h"
#include "engine/render/GlOverlayPass.h"
#include "engine/render/GlParticlePass.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlScenePass.h"
#include "engine/render/GlShadowPass.h"
#include "engine/render/GlTarget.h"
#include "engine/render/GlTerrainPass.h"
#include "engine/render/GlTrailPass.h"
#include "host/core/Application.h"
#include "host/core/Screen.h"

namespace engine {

// The context comes first so it outlives every GL object below it; the destructor makes it current
// before they go.
struct GlRenderer::Impl {
    std::unique_ptr<GlContext> context;
    ShaderDialect dialect = ShaderDialect::Core330;
    // Once set it stays set; Render only ever adds to it.
    bool closeRequested = false;
    bool canMultiDraw = false;
    bool instancing = true, multiDraw = true;

    // Made once the context exists (Init).
    std::unique_ptr<GlResources> resources;
    std::unique_ptr<GlFrameUniforms> uniforms;
    GlTarget target;
    GlScenePass scene;
    GlTerrainPass terrains;
    GlShadowPass shadow;
    GlParticlePass particles;
    GlTrailPass trails;
    GlOverlayPass overlay;
    GlBloomPass bloom;

    // The body runs before any member is destroyed, and members go in reverse order, so the
    // context is current for all of them and dies last. It is null when Create could not open one.
    ~Impl() {
        if (context) context->MakeCurrent();
    }

    bool Init(host::Host& host, std::string& error);
    // Without instancing, a draw holds one object and multi-draw is off whatever its own switch
    // says. The scene and shadow passes are given the same modes.
    void ApplyDrawModes() {
        const int n = instancing ? GlInstanceBuffer::MaxPerDraw : 1;
        const bool multi = instancing && multiDraw && canMultiDraw;
        scene.SetMaxInstances(n);
        shadow.SetMaxInstances(n);
        scene.SetMultiDraw(multi);
        shadow.SetMultiDraw(multi);
    }
    void DrawView(const FrameInfo& f, const ViewInfo& v, bool glow, RenderStats& stats);
};

bool GlRenderer::Impl::Init(host::Host& host, std::string& error) {
    // Stops at the first program that fails, so `error` tells of that one. The dialect has to be
    // set before this.
    if (!scene.Build(dialect, error) || !terrains.Build(dialect, error) || !shadow.Build(dialect, error) ||
        !particles.Build(dialect, error) || !trails.Build(dialect, error) || !overlay.Build(dialect, error) ||
        !bloom.Build(dialect, error))
        return false;
    resources = std::make_unique<GlResources>(host);
    // Indirect commands honour their base instance from 4.2's base-instance draws on. OpenGL ES
    // (3.0 on phones) keeps a draw per mesh.
    canMultiDraw = dialect == ShaderDialect::Core330 &&
                   (epoxy_gl_version() >= 43 || (epoxy_has_gl_extension("GL_ARB_multi_draw_indirect") &&
                                                 epoxy_has_gl_extension("GL_ARB_base_instance")));
    // Has to follow the driver check, or the passes would be told that multi-draw is unavailable.
    ApplyDrawModes();
    uniforms = std::make_unique<GlFrameUniforms>();

    // Front faces wind clockwise in the game's left-handed frame, and still do on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Equal depth passes as well, so a surface drawn again at the same depth is not rejected, as
    // it would be under GL's default GL_LESS.
    glDepthFunc(GL_LEQUAL);
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while setting up";
        return false;
    }
    return true;
}

// The shadow pass goes first because both the frame uniforms and the scene take its results.
// Opaque objects come before blended ones, which need the finished depth and colour behind them.
void GlRenderer::Impl::DrawView(const FrameInfo& f, const ViewInfo& v, bool glow, RenderStats& stats) {
    shadow.Render(f, v, *resources, terrains, stats);
    uniforms->Fill(f, v, shadow);
    scene.Begin(f, v, target.Framebuffer(), shadow.Texture(), glow, stats);
    scene.DrawOpaque(f, v, terrains, *resources, stats);
    // Blended passes: depth is tested, not written.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    scene.DrawTransparent(*resources, stats);
    GlTarget::WriteGlow(false);
    trails.Draw(v, *resources, stats);
    particles.Draw(resources->GetHost(), v, stats);
    // Clearing depth obeys this mask too, so leaving it off would stop a later clear from working.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// ---- GlRenderer ----

GlRenderer::GlRenderer(host::Host& host) : Renderer(host), impl_(std::make_unique<Impl>()) {}

// Defined here because destroying the unique_ptr needs the complete Impl.
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(host::Host& host, const RenderOptions& options,
                                               std::string& error, bool openGlEs) {
    GlContextOptions co;
    // A zero or negative size becomes 1, so the context is never asked for an empty surface.
    co.width = std::max(options.width, 1);
    co.height = std::max(options.height, 1);
    co.window = options.window;
    co.es = openGlEs;
    co.title = options.title;
    // The constructor is private, out of make_unique's reach. From here on an early return
    // destroys the renderer along with whatever was built.
    std::unique_ptr<GlRenderer> r(new GlRenderer(host));
    r->impl_->context = GlContext::Create(co, error);
    if (!r->impl_->context) return nullptr;
    r->impl_->dialect = openGlEs ? ShaderDialect::Es300 : ShaderDialect::Core330;
    if (!r->impl_->Init(host, error)) return nullptr;
    host::Screen& screen = host.Statics<host::Screen>();
    // A window's drawable size in pixels can differ from the size asked for, so it is read back;
    // without a window the requested size holds.
    if (options.window) {
        int w = 0, h = 0;
        r->impl_->context->DrawableSize(w, h);
        screen.SetSize(w, h);
        screen.SetDpi(r->impl_->context->Dpi());
    } else {
        screen.SetSize(co.width, co.height);
    }
    return r;
}

void GlRenderer::Finish() {
    impl_->context->MakeCurrent();
    glFinish();
}

// The multi-draw wish is left alone, so turning instancing off and on again brings multi-draw back
// if it was on.
void GlRenderer::SetInstancing(bool on) {
    impl_->instancing = on;
    impl_->ApplyDrawModes();
}

void GlRenderer::SetMultiDraw(bool on) {
    impl_->multiDraw = on;
    impl_->ApplyDrawModes();
}

// Has to match the condition in ApplyDrawModes, or it would report a mode the passes are not
// using.
bool GlRenderer::MultiDraw() const {
    return impl_->instancing && impl_->multiDraw && impl_->canMultiDraw;
}

bool GlRenderer::UsesEs() const {
    return impl_->dialect == ShaderDialect::Es300;
}

GlContext& GlRenderer::Context() {
    return *impl_->context;
}

bool GlRenderer::CloseRequested() const {
    return impl_->closeRequested;
}

void GlRenderer::Render() {
    Impl& g = *impl_;
    g.context->MakeCurrent();
    host::Screen& screen = host_.Statics<host::Screen>();
    if (g.context->Windowed()) {
        // After a close has been seen, PollClose is not called again.
        g.closeRequested = g.closeRequested || g.context->PollClose();
        int w = 0, h = 0;
        g.context->DrawableSize(w, h);
        screen.SetSize(w, h);
        // Uncapped runs follow the display's refresh; a frame-rate cap paces the loop itself.
        g.context->SetSwapInterval(host_.Statics<host::Application>().TargetFrameRate() > 0 ? 0 : 1);
    }
    g.context->KeepAwake(screen.GetSleepTimeout() == host::SleepTimeout::NeverSleep);
    const int width = screen.Width(), height = screen.Height();

    // The reset below clears every count; these two keep last frame's values until they are read
    // again after drawing.
    const std::uint64_t meshUploads = stats_.meshUploads, textureUploads = stats_.textureUploads;
    stats_ = {};
    stats_.meshUploads = meshUploads;
    stats_.textureUploads = textureUploads;

    const FrameInfo& frame = collector_.Collect(host_, width, height);
    stats_.views = static_cast<int>(frame.views.size());

    // With no views there is nothing to glow, so the target is begun without it and bloom is
    // skipped.
    const bool glow = frame.quality.Bloom && !frame.views.empty();
    g.target.Begin(width, height, glow);
    // Views share the target and are drawn in list order, their counts adding up in the same
    // stats.
    for (const ViewInfo& v : frame.views) {
        stats_.visibleRenderers += static_cast<int>(v.visible.size());
        stats_.lights += static_cast<int>(v.lights.size());
        g.DrawView(frame, v, glow, stats_);
    }
    if (glow) g.bloom.Apply(g.target, stats_);

    // Comes after bloom, so the overlay takes no part in it.
    RunOverlay(width, height);
    g.overlay.Draw(batch_, g.target.Framebuffer(), g.target.Width(), g.target.Height(), *g.resources, stats_);

    if (g.context->Windowed()) {
        g.target.BlitToWindow();
        g.context->Swap();
    }
    // Index buffer bindings are stored in the bound vertex array, so none is left bound for later
    // code to change by accident.
    glBindVertexArray(0);
    stats_.meshUploads = g.resources->MeshUploads();
    stats_.textureUploads = g.resources->TextureUploads();
    // Frames 0, 64, 128 and so on; it waits until drawing is done, so nothing this frame used is
    // dropped midway.
    if (host_.GetTime().FrameCount() % 64 == 0) g.resources->Sweep();
    // GL holds an error until it is read, so one check here catches it whichever call above raised
    // it.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR)
        host_.GetLog().ErrorOnce("gl-error", "OpenGL error 0x{0:x} while drawing a frame",
                                 static_cast<unsigned>(e));
}

bool GlRenderer::ReadPixels(Image& out) {
    if (impl_->context) impl_->context->MakeCurrent();
    return impl_->target.ReadPixels(out);
}

// Carries on after a failure, unlike Init, so that one run reports every broken program. Each
// program is deleted at the end of its turn.
std::vector<std::string> CheckShaders(ShaderDialect dialect) {
    std::vector<std::string> errors;
    for (const ShaderSource& s : ShaderSources()) {
        GlProgram p;
        std::string error;
        if (!p.Build(s, dialect, error)) errors.push_back(error);
    }
    return errors;
}

}  // namespace engine
