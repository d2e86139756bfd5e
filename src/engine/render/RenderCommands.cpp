/*
 * Implements the screenshot and play commands, plus the parser for sizes. Both commands create an
 * OpenGL renderer, install it in the host, connect it through the render hook and then step the
 * host with Frame, which leads to the drawing. Screenshot feeds a fixed frame time and ends with a
 * PNG, while Play feeds measured times until something asks it to quit.
 */
#include "engine/render/RenderCommands.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/render/GlContext.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "host/core/Application.h"

namespace engine {

bool ParseSize(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    int w = 0, h = 0;
    const char* end = text.data() + text.size();
    auto a = std::from_chars(text.data(), text.data() + x, w);
    auto b = std::from_chars(text.data() + x + 1, end, h);
    // Both numbers must use up their whole side of the x, so "1280x720p" and "x720" fail. Parsing
    // goes into locals, which leaves the outputs untouched on failure.
    if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() || b.ptr != end) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

int Screenshot(host::Host& host, const ScreenshotOptions& options) {
    // Written as a negated comparison so that a NaN frame time is refused as well.
    if (options.frames < 1 || options.width < 1 || options.height < 1 || options.out.empty() ||
        !(options.frameTime > 0)) {
        std::fprintf(stderr, "zorvan screenshot: --frames must be >= 1, --size positive and --out set\n");
        return 2;
    }
    RenderOptions ro;
    ro.kind = RendererKind::Gl;
    ro.width = options.width;
    ro.height = options.height;
    std::string error;
    std::unique_ptr<GlRenderer> gl = GlRenderer::Create(host, ro, error, options.openGlEs);
    if (!gl) {
        std::fprintf(stderr, "zorvan screenshot: no OpenGL: %s\n", error.c_str());
        return 1;
    }
    Renderer& renderer = host.Install<Renderer>(std::move(gl));
    // Only the last frame is drawn; the ones before are collected as the renderer would (what each
    // camera sees, the UI), which is all the game reads of a frame, without the rasterising.
    NullRenderer standIn(host, options.width, options.height);
    // The hook keeps a plain pointer to a local object, so it has to be replaced before this
    // function returns.
    host.SetRenderHook([r = &standIn] { r->Render(); });
    if (options.onRenderer) {
        options.onRenderer(standIn);
        options.onRenderer(renderer);
    }
    for (int i = 0; i + 1 < options.frames; ++i)
        host.Frame(options.frameTime);
    host.SetRenderHook([r = &renderer] { r->Render(); });
    host.Frame(options.frameTime);
    Image image;
    if (!renderer.ReadPixels(image)) {
        std::fprintf(stderr, "zorvan screenshot: cannot read the frame back\n");
        return 1;
    }
    // Asked after the last frame, so errors met during that frame count too.
    if (options.mayWrite && !options.mayWrite()) {
        std::fprintf(stderr, "zorvan screenshot: files failed to load; %s not written\n",
                     options.out.string().c_str());
        return 2;
    }
    if (!WritePng(image, options.out, error)) {
        std::fprintf(stderr, "zorvan screenshot: %s\n", error.c_str());
        return 2;
    }
    std::printf("%s: %dx%d after %d frames\n", options.out.string().c_str(), image.width, image.height,
                options.frames);
    return 0;
}

int Play(host::Host& host, const PlayOptions& options) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "zorvan play: no display (set DISPLAY or use 'zorvan run')\n");
        return 2;
    }
    RenderOptions ro;
    ro.kind = RendererKind::Gl;
    ro.window = true;
    ro.width = options.width;
    ro.height = options.height;
    ro.title = options.title;
    std::string error;
    std::unique_ptr<GlRenderer> gl = GlRenderer::Create(host, ro, error);
    if (!gl) {
        std::fprintf(stderr, "zorvan play: cannot open an OpenGL window: %s\n", error.c_str());
        return 1;
    }
    // Install hands back the base type; the object is the GlRenderer just moved in, and the loop
    // needs its Context and CloseRequested.
    GlRenderer& renderer = static_cast<GlRenderer&>(host.Install<Renderer>(std::move(gl)));
    host.SetRenderHook([r = &renderer] { r->Render(); });
    if (options.onRenderer) options.onRenderer(renderer);
    using Clock = std::chrono::steady_clock;
    // Taken right before the loop, so start-up time does not end up in the first frame's delta.
    auto last = Clock::now();
    // The close request is looked for before each frame, ahead of any input backend that drains
    // the event queue during the frame.
    while (!renderer.Context().PollClose() && !renderer.CloseRequested() &&
           !(options.quitRequested && options.quitRequested())) {
        // The platform loop is the one place that reads the wall clock: it hands real frame times in.
        const auto now = Clock::now();
        // Measured from one frame start to the next, so it includes the sleep at the end of the
        // previous pass.
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        host.Frame(dt);
        const int fps = host.Statics<host::Application>().TargetFrameRate();
        // The deadline counts from the frame's start: at 50 fps, a frame that took 5 ms sleeps for
        // about 15. A frame that overran its 20 ms does not sleep, and a rate of 0 or less means
        // no cap here.
        if (fps > 0) std::this_thread::sleep_until(now + std::chrono::duration<double>(1.0 / fps));
    }
    return 0;
}

}  // namespace engine
