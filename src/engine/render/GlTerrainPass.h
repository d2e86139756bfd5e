#pragma once

#include <string>

#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/Renderer.h"

namespace engine {

// Terrains: lit, blending up to four layers by the splat map, or as shadow casters.
class GlTerrainPass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    // The terrains the view's camera sees, with the frame block bound.
    void Draw(const ViewInfo& v, GlResources& resources, RenderStats& stats);
    // The casting terrains inside the light's frustum, with the shadow program in use.
    void DrawShadows(const ViewInfo& v, const host::Matrix4x4& lightViewProj, GLint mvpUniform,
                     GlResources& resources, RenderStats& stats);

private:
    template <class Each>
    void ForVisible(const ViewInfo& v, const Frustum& frustum, bool casters, GlResources& resources,
                    Each&& each);

    GlProgram program_;
    GLint model_ = -1, layerColor_ = -1, layerTile_ = -1, layerCount_ = -1;
};

}  // namespace engine
