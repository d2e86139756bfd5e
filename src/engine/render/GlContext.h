#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct GlContextOptions {
    int width = 1280;
    int height = 720;
    bool window = false;  // visible and resizable; false: a hidden window or an offscreen surface
    bool es = false;      // an OpenGL ES 3.0 context instead of OpenGL 3.3 core
    std::string title = "Zorvan";
};

// An SDL window with an OpenGL context, current on this thread while it lives. Without a display
// SDL's offscreen driver gives an EGL surface (llvmpipe on a machine without a GPU).
class GlContext {
public:
    static std::unique_ptr<GlContext> Create(const GlContextOptions& options, std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    void MakeCurrent();
    void Swap();
    // Size of the window's drawing surface in pixels.
    void DrawableSize(int& width, int& height) const;
    // Pixels per inch of the drawable as the display reports it; 0 when it reports nothing (the
    // screen then keeps its density, see host::Screen::SetDpi).
    float Dpi() const;
    bool Windowed() const { return windowed_; }
    bool Es() const { return es_; }
    // Pumps the window's events; true once the window asked to close. The close event stays
    // queued for whoever reads input.
    bool PollClose();
    void SetSwapInterval(int interval);
    // Screen saver off while `awake`.
    void KeepAwake(bool awake);

private:
    GlContext() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool windowed_ = false;
    bool es_ = false;
    int swapInterval_ = -2;
    int awake_ = -1;
};

}  // namespace engine
