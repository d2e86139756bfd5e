#pragma once

#include <cstddef>
#include <string>

#include "engine/render/Batch2D.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlVertexLayout.h"
#include "engine/render/Renderer.h"

namespace engine {

// The 2-D overlay (the UI's draw list) over the whole target, in pixels from the bottom left: one
// draw per batch command, clipped where the command says.
class GlOverlayPass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    void Draw(const Batch2D& batch, GLuint framebuffer, int width, int height, GlResources& resources,
              RenderStats& stats);

private:
    GlProgram program_;
    GLint screen_ = -1;
    GlStreamGeometry geometry_;
    std::size_t quadCapacity_ = 0;  // quads the index buffer holds
};

}  // namespace engine
