#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlInstances.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/Renderer.h"

namespace engine {

class GlTerrainPass;

// The sun's shadow map for one view: an orthographic depth render of the casters in a sphere
// around the shadowed part of the view, snapped to whole texels. Casters sharing a mesh go in one
// instanced draw, whatever their materials. The last map's parameters stay for the frame block
// until the next view replaces them.
class GlShadowPass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    // Renders the map when the sun, the light and the quality level ask for shadows.
    void Render(const FrameInfo& f, const ViewInfo& v, GlResources& resources, GlTerrainPass& terrains,
                RenderStats& stats);
    // The map for the scene's shadow sampler: this view's, or a 1x1 stand-in without shadows.
    GLuint Texture() const { return active_ ? map_.Id() : none_.Id(); }

    bool Active() const { return active_; }
    bool Soft() const { return soft_; }
    const host::Matrix4x4& ViewProjection() const { return viewProj_; }
    float WorldTexel() const { return worldTexel_; }
    int Size() const { return size_; }
    // At most this many casters per draw (1: one draw each, as without instancing).
    void SetMaxInstances(int n) { maxInstances_ = n; }
    // Every caster's mesh from the shared pool, a block of instances per glMultiDrawElementsIndirect.
    void SetMultiDraw(bool on) { multiDraw_ = on; }

private:
    void EnsureMap(int size);
    void DrawPooled(GlResources& resources, RenderStats& stats);

    GlProgram program_;
    GLint mvp_ = -1;
    GlInstanceBuffer instances_;
    struct Caster {
        const RenderItem* item;
        std::shared_ptr<host::Mesh> mesh;  // what is drawn for the item's (GlResources::Drawn)
        std::uint32_t meshRank;
    };
    std::vector<Caster> casters_;
    std::vector<GlDrawCommand> commands_;
    struct Call {
        std::size_t offset, firstCommand, commands;
    };
    std::vector<Call> calls_;
    GlBuffer indirect_;
    bool multiDraw_ = false;
    std::unordered_map<const void*, std::uint32_t> ranks_;
    int maxInstances_ = GlInstanceBuffer::MaxPerDraw;
    GlTexture none_;
    GlFramebuffer fbo_;
    GlTexture map_;
    int size_ = 0;
    bool active_ = false;
    bool soft_ = false;
    host::Matrix4x4 viewProj_;
    float worldTexel_ = 0;
};

}  // namespace engine
