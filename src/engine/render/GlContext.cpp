/*
 * Opens an SDL window with an OpenGL context and wraps the calls the renderer makes on it. Create
 * sets the attributes, then makes the window and the context and checks the version; a failure
 * fills the error text and returns null, and the destructor undoes whatever was already made. The
 * swap interval and screen saver setters remember their last value, so repeated calls cost
 * nothing.
 */
#include "engine/render/GlContext.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/render/Renderer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>
#endif

namespace engine {

namespace {

// Under AddressSanitizer the GL driver's libraries stay loaded to the end of the process: the
// leak check then names their frames, and the suppressions for system drivers match, instead of
// reporting leaks in "unknown modules" the driver's unloading left behind.
void KeepDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    // Names are gathered first and opened after the walk, so the loader's list is not touched
    // while it is being iterated.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            for (std::string_view part : {"dri", "mesa", "gallium", "LLVM", "EGL", "GLX", "glapi"})
                if (name.find(part) != std::string_view::npos) {
                    static_cast<std::vector<std::string>*>(out)->emplace_back(name);
                    break;
                }
            // Zero continues the walk; another value would end it at this library.
            return 0;
        },
        &names);
    // NOLOAD finds only libraries already in the process, and NODELETE keeps them mapped when the
    // driver later closes its own handles.
    for (const std::string& n : names)
        dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

}  // namespace

std::unique_ptr<GlContext> GlContext::Create(const GlContextOptions& options, std::string& error) {
    // No display: SDL's offscreen driver renders through EGL. An explicit SDL_VIDEODRIVER wins.
    if (!HasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // From here on the object's destructor balances SDL_InitSubSystem; the failed start above
    // returns before an object exists, so nothing is released twice.
    std::unique_ptr<GlContext> ctx(new GlContext());
    ctx->es_ = options.es;
    // SDL keeps these attributes globally and reads them when the window and context are created,
    // so leftovers are cleared and the new values set before either exists.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= options.window ? (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI) : SDL_WINDOW_HIDDEN;
    ctx->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    options.width, options.height, flags);
    if (!ctx->window_) {
        error = std::string("SDL window: ") + SDL_GetError();
        return nullptr;  // the destructor gives the video subsystem back
    }
    ctx->context_ = SDL_GL_CreateContext(ctx->window_);
    if (!ctx->context_) {
        error = std::string("OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    ctx->windowed_ = options.window;
    KeepDriverLoaded();
    // The version is major * 10 + minor, so 3.3 reads as 33. The query needs a current context,
    // which SDL_GL_CreateContext leaves behind.
    const int version = epoxy_gl_version();
    if (version < 30) {
        error = "OpenGL 3.x not available (got " + std::to_string(version) + ")";
        return nullptr;
    }
    return ctx;
}

GlContext::~GlContext() {
    // The context goes before its window, and the video subsystem that serves both goes last.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::MakeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GlContext::Swap() {
    SDL_GL_SwapWindow(window_);
}

void GlContext::DrawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

float GlContext::Dpi() const {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // Written as !(ddpi > 0), the test also turns away NaN.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || !(ddpi > 0)) return 0;
    // SDL counts the display's points; a high-density drawable has more pixels per point.
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    // A 1280-point window with a 2560-pixel drawable has density 2, so a display reporting 96
    // gives 192. Sizes of zero fall back to 1.
    const float density =
        windowWidth > 0 && drawableWidth > 0 ? static_cast<float>(drawableWidth) / windowWidth : 1.0f;
    return ddpi * density;
}

bool GlContext::PollClose() {
    SDL_PumpEvents();
    // Without an array SDL_PeepEvents only counts the matching events.
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

void GlContext::SetSwapInterval(int interval) {
    // The initial -2 is none of SDL's intervals (-1, 0, 1), so the first real request gets
    // through; awake_ starts at -1 for the same reason.
    if (interval == swapInterval_) return;
    swapInterval_ = interval;
    SDL_GL_SetSwapInterval(interval);
}

void GlContext::KeepAwake(bool awake) {
    if (static_cast<int>(awake) == awake_) return;
    awake_ = awake ? 1 : 0;
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace engine
