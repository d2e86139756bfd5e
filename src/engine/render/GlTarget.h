#pragma once

#include "engine/render/GlObjects.h"
#include "engine/render/Image.h"

namespace engine {

// The offscreen framebuffer every frame is drawn into (colour and depth-stencil renderbuffers,
// resized with the screen): read back for screenshots and tests, copied to the window when there
// is one.
class GlTarget {
public:
    // Sized for this frame; bound, cleared to black.
    void Begin(int width, int height);
    GLuint Framebuffer() const { return fbo_.Id(); }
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
    int width_ = 0, height_ = 0;
};

}  // namespace engine
