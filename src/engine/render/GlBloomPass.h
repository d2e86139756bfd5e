#pragma once

#include <string>

#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlTarget.h"
#include "engine/render/Renderer.h"

namespace engine {

// Bloom: the target's glow (the emission the lit program wrote beside its colour) reduced to a
// quarter of the frame's size, blurred across and down, and added onto the frame, so lamps shine
// beyond their edges. Four draws of one triangle each.
class GlBloomPass {
public:
    static constexpr float Intensity = 1.2f;

    bool Build(ShaderDialect dialect, std::string& error);
    void Apply(const GlTarget& target, RenderStats& stats);

private:
    void Ensure(int width, int height);

    GlProgram down_, blur_, add_;
    GLint downTexel_ = -1, blurStep_ = -1, addIntensity_ = -1;
    GlVertexArray vao_;
    GlTexture texture_[2];
    GlFramebuffer fbo_[2];
    int width_ = 0, height_ = 0;
};

}  // namespace engine
