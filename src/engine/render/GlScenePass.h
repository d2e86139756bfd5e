#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/GlObjects.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlResources.h"
#include "engine/render/Renderer.h"

namespace engine {

class GlTerrainPass;

// One camera's view of the meshes: the clear its camera asks for, the sky gradient, opaque and
// cutout sub-meshes grouped by material and mesh (after the terrains), then the transparent ones
// far to near, blended.
class GlScenePass {
public:
    bool Build(ShaderDialect dialect, std::string& error);
    // Targets the view's rectangle of `framebuffer`, clears and draws the sky.
    void Begin(const FrameInfo& f, const ViewInfo& v, GLuint framebuffer, GLuint shadowMap,
               RenderStats& stats);
    void DrawOpaque(const FrameInfo& f, const ViewInfo& v, GlTerrainPass& terrains, GlResources& resources,
                    RenderStats& stats);
    // With blending on and depth writes off.
    void DrawTransparent(GlResources& resources, RenderStats& stats);

private:
    struct DrawItem {
        const RenderItem* item;
        const host::Material* material;
        host::SubMesh range;
        float distance;
        // Where the material and the mesh were first met in the frame's scene order: grouping by
        // them (not by their addresses) keeps the draw order, and so ties in depth, the same on
        // every run.
        std::uint32_t materialRank, meshRank;
    };
    void DrawItems(const std::vector<DrawItem>& items, GlResources& resources, RenderStats& stats);
    void ApplyMaterial(const host::Material& m, const host::MeshRenderer* r, GlResources& resources);

    GlProgram lit_, sky_;
    struct {
        GLint model, normal, color, emission, material, st, flags;
    } litLoc_{};
    GlVertexArray emptyVao_;
    std::vector<DrawItem> opaque_, transparent_;
    std::unordered_map<const void*, std::uint32_t> ranks_;
};

}  // namespace engine
