#pragma once

#include <string>
#include <vector>

#include "engine/render/EffectGeometry.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Renderer.h"

namespace engine {

// Every particle the view's camera sees as a camera-facing disc, far to near, in one instanced
// draw with premultiplied colour. Blending on, depth writes off.
class GlParticlePass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    void Draw(host::Host& host, const ViewInfo& v, RenderStats& stats);

private:
    GlProgram program_;
    GlVertexArray vao_;
    GlBuffer quad_, instances_;
    std::vector<ParticleInstance> particles_;
};

}  // namespace engine
