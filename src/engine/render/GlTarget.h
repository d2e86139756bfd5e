#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/Image.h"

namespace engine {

// The offscreen framebuffer every frame is drawn into (colour and depth-stencil renderbuffers,
// resized with the screen; with bloom, a second colour texture that the lit program writes its
// emission to): read back for screenshots and tests, copied to the window when there is one.
class GlTarget {
public:
    // Sized for this frame; bound, cleared to black (the glow too, when `glow`).
    void Begin(int width, int height, bool glow);
    // Whether draws into the bound framebuffer write the lit program's emission output too. Only
    // the lit program has one; every other program draws with it off.
    static void WriteGlow(bool on);
    GLuint Framebuffer() const { return fbo_.Id(); }
    GLuint GlowTexture() const { return glow_.Id(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Copies the frame to the window's own framebuffer.
    void BlitToWindow() const;
    // The last frame's pixels, bottom row first; false (image emptied) before the first frame.
    bool ReadPixels(Image& out) const;

private:
    void Ensure(int width, int height);

    GlFramebuffer fbo_;
    GlRenderbuffer color_, depth_;
    GlTexture glow_;
    int width_ = 0, height_ = 0;
    int glowWidth_ = 0, glowHeight_ = 0;
};

}  // namespace engine
