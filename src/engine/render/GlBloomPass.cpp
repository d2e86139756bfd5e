/*
 * Runs the glow through three small programs and adds the result to the frame. Build must succeed
 * before Apply, which sizes two work textures through Ensure and then goes from the glow to
 * texture 0, to texture 1, back to texture 0 and onto the target. Apply sets the GL state it needs
 * and ends with depth testing and depth writes on and blending off.
 */
#include "engine/render/GlBloomPass.h"

#include <algorithm>

namespace engine {

bool GlBloomPass::Build(ShaderDialect dialect, std::string& error) {
    if (!down_.Build(FindShader("bloom_down"), dialect, error) ||
        !blur_.Build(FindShader("bloom_blur"), dialect, error) ||
        !add_.Build(FindShader("bloom_add"), dialect, error))
        return false;
    downTexel_ = down_.Uniform("uTexel");
    blurStep_ = blur_.Uniform("uStep");
    addIntensity_ = add_.Uniform("uIntensity");
    for (GlProgram* p : {&down_, &blur_, &add_})
        p->Sampler("uSource", 0);
    vao_ = GlVertexArray::Make();
    return true;
}

void GlBloomPass::Ensure(int width, int height) {
    // Storage is specified again only when the size changes; the texture and framebuffer names are
    // made once and kept.
    if (fbo_[0] && width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    for (int i = 0; i < 2; ++i) {
        if (!texture_[i]) {
            texture_[i] = GlTexture::Make();
            fbo_[i] = GlFramebuffer::Make();
        }
        glBindTexture(GL_TEXTURE_2D, texture_[i].Id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_[i].Id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_[i].Id(), 0);
    }
}

void GlBloomPass::Apply(const GlTarget& target, RenderStats& stats) {
    // A 1920x1080 target gives 480x270; the lower bound of 1 keeps a target under four pixels from
    // asking for empty textures.
    const int w = std::max(target.Width() / 4, 1), h = std::max(target.Height() / 4, 1);
    Ensure(w, h);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(vao_.Id());
    glActiveTexture(GL_TEXTURE0);
    const auto pass = [&](GlProgram& program, GLuint fbo, GLuint source) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        program.Use();
        glBindTexture(GL_TEXTURE_2D, source);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
    };
    glViewport(0, 0, w, h);
    // glUniform writes to the program in use, so Use comes before the uniform as well as inside
    // pass.
    down_.Use();
    glUniform2f(downTexel_, 1.0f / static_cast<float>(target.Width()),
                1.0f / static_cast<float>(target.Height()));
    pass(down_, fbo_[0].Id(), target.GlowTexture());
    blur_.Use();
    glUniform2f(blurStep_, 1.0f / static_cast<float>(w), 0);
    pass(blur_, fbo_[1].Id(), texture_[0].Id());
    // The blur program is still in use from the previous pass. Writing texture 0 while reading
    // texture 1 avoids sampling the texture being drawn to.
    glUniform2f(blurStep_, 0, 1.0f / static_cast<float>(h));
    pass(blur_, fbo_[0].Id(), texture_[1].Id());

    glBindFramebuffer(GL_FRAMEBUFFER, target.Framebuffer());
    GlTarget::WriteGlow(false);
    glViewport(0, 0, target.Width(), target.Height());
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    add_.Use();
    glUniform1f(addIntensity_, Intensity);
    pass(add_, target.Framebuffer(), texture_[0].Id());
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

}  // namespace engine
