#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/EffectGeometry.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlVertexLayout.h"
#include "engine/render/Renderer.h"

namespace engine {

// Trails as camera-facing ribbons, one stream upload per view and a draw per trail (each has its
// own material). Blending on, depth writes off.
class GlTrailPass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    void Draw(const ViewInfo& v, GlResources& resources, RenderStats& stats);

private:
    GlProgram program_;
    GLint color_ = -1, texturing_ = -1;
    GlStreamGeometry geometry_;
    std::vector<RibbonVertex> ribbon_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace engine
