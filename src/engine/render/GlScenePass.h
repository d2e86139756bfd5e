#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlInstances.h"
#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/GlTarget.h"
#include "engine/render/GlVertexLayout.h"
#include "engine/render/Renderer.h"

namespace engine {

class GlTerrainPass;

// One camera's view of the meshes: the clear its camera asks for, the sky gradient, opaque and
// cutout sub-meshes grouped by material and mesh (after the terrains), then the transparent ones
// far to near, blended. Opaque sub-meshes that share mesh, range and material go in one instanced
// draw; neighbours in the far-to-near order that share a material and are small are put into
// world space on the CPU and drawn together, which keeps their order.
class GlScenePass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    // Targets the view's rectangle of `framebuffer`, clears and draws the sky. With `glow`, the lit
    // draws write their emission to the target's glow too (GlTarget::WriteGlow).
    void Begin(const FrameInfo& f, const ViewInfo& v, GLuint framebuffer, GLuint shadowMap, bool glow,
               RenderStats& stats);
    void DrawOpaque(const FrameInfo& f, const ViewInfo& v, GlTerrainPass& terrains, GlResources& resources,
                    RenderStats& stats);
    // With blending on and depth writes off.
    void DrawTransparent(GlResources& resources, RenderStats& stats);
    // At most this many objects per draw (1: one draw each, as without instancing or batching).
    void SetMaxInstances(int n) { maxInstances_ = n; }
    // Draws of different meshes in one state as one glMultiDrawElementsIndirect from the shared
    // mesh pool (GL 4.3); off, each mesh's instances are their own draw.
    void SetMultiDraw(bool on) { multiDraw_ = on; }

    // Meshes of at most this many vertices are batched on the CPU when transparent.
    static constexpr int MaxBatchedVertices = 1024;

private:
    struct DrawItem {
        const RenderItem* item;
        std::shared_ptr<host::Mesh> mesh;  // what is drawn for the item's (GlResources::Drawn)
        const host::Material* material;
        host::SubMesh range;
        float distance;
        // Where the material and the mesh were first met in the frame's scene order: grouping by
        // them (not by their addresses) keeps the draw order, and so ties in depth, the same on
        // every run.
        std::uint32_t materialRank, meshRank;
    };
    // A run of items drawn at once: instances of one mesh, or (merged) one stretch of the
    // transparent stream.
    struct Draw {
        std::size_t first, count;  // into the item list
        std::size_t instances;     // offset of its instances' block
        bool merged;
        std::uint32_t indexStart, indexCount;  // into the stream, when merged
        // Multi-draw: where its instances start in the block, its indirect command, and on the
        // first draw of a call the number of draws the call makes (0 on the others).
        std::uint32_t baseInstance = 0;
        std::size_t command = 0, calls = 1;
    };
    void Plan(const std::vector<DrawItem>& items, bool transparent, std::vector<Draw>& draws,
              GlResources& resources);
    // Whether a run drawn like `a` goes in the same multi-draw call as the last draw.
    bool Joins(const std::vector<DrawItem>& items, const std::vector<Draw>& draws, const DrawItem& a) const;
    void Merge(const std::vector<DrawItem>& items, Draw& d);
    void DrawAll(const std::vector<DrawItem>& items, const std::vector<Draw>& draws, GlResources& resources,
                 RenderStats& stats);
    void ApplyMaterial(const host::Material& m, const host::MeshRenderer* r, GlResources& resources);

    GlProgram lit_, sky_;
    struct {
        GLint color, emission, material, st, flags;
    } litLoc_{};
    GlVertexArray emptyVao_;
    GlInstanceBuffer instances_;
    GlStreamGeometry stream_;
    std::vector<float> streamVertices_;
    std::vector<std::uint32_t> streamIndices_;
    std::vector<DrawItem> opaque_, transparent_;
    std::vector<Draw> opaqueDraws_, transparentDraws_;
    std::vector<GlDrawCommand> commands_;
    GlBuffer indirect_;
    std::size_t callHead_ = 0;
    bool multiDraw_ = false;
    std::unordered_map<const void*, std::uint32_t> ranks_;
    int maxInstances_ = GlInstanceBuffer::MaxPerDraw;
    bool glow_ = false;
};

}  // namespace engine
