/*
 * Owns the offscreen colour and depth-stencil storage plus an optional glow texture, and hands
 * finished pixels on by blit or readback. Begin comes first in a frame: it creates or resizes the
 * storage, binds it and clears it. WriteGlow then switches the second colour output on or off
 * between draws.
 */
#include "engine/render/GlTarget.h"

namespace engine {

void GlTarget::Ensure(int width, int height) {
    if (fbo_ && width == width_ && height == height_) return;
    if (!fbo_) {
        fbo_ = GlFramebuffer::Make();
        color_ = GlRenderbuffer::Make();
        depth_ = GlRenderbuffer::Make();
    }
    width_ = width;
    height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, color_.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.Id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_.Id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_.Id());
}

void GlTarget::Begin(int width, int height, bool glow) {
    Ensure(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.Id());
    // The glow texture tracks its own size, since it is created on the first frame that asks for
    // glow, which may come after the main buffers exist.
    if (glow && (glowWidth_ != width || glowHeight_ != height)) {
        if (!glow_) glow_ = GlTexture::Make();
        glBindTexture(GL_TEXTURE_2D, glow_.Id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, glow_.Id(), 0);
        glowWidth_ = width;
        glowHeight_ = height;
    }
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // glClear covers the selected draw buffers, so glow is selected just for the clear; draws then
    // write colour alone until WriteGlow(true).
    WriteGlow(glow);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    WriteGlow(false);
}

void GlTarget::WriteGlow(bool on) {
    // The array index is the fragment output location, so output 1 is discarded through GL_NONE
    // while output 0 stays in place.
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, on ? GLenum{GL_COLOR_ATTACHMENT1} : GLenum{GL_NONE}};
    glDrawBuffers(2, buffers);
}

void GlTarget::BlitToWindow() const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.Id());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

bool GlTarget::ReadPixels(Image& out) const {
    out = {};
    if (!fbo_ || width_ <= 0 || height_ <= 0) return false;
    out.width = width_;
    out.height = height_;
    // Both sizes are widened before multiplying, at four bytes per pixel: 1920 x 1080 needs
    // 8,294,400 bytes.
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_.Id());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    // When a GL error makes this false, the image keeps its size and is not emptied.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
