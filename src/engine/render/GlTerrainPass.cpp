/*
 * Draws the registered terrains, either lit with up to four splatted layers or as shadow casters.
 * Both public draws go through ForVisible, which filters the terrains and, for each one kept, runs
 * the caller's callback to set uniforms before it issues the indexed draw itself. Build has to
 * succeed before Draw, which uses the uniform locations stored there; DrawShadows uses no member
 * program and writes to the uniform it is handed.
 */
#include "engine/render/GlTerrainPass.h"

#include <algorithm>

#include "engine/render/GlFrameUniforms.h"
#include "host/render/RenderRegistry.h"

namespace engine {

bool GlTerrainPass::Build(ShaderDialect dialect, std::string& error) {
    if (!program_.Build(FindShader("terrain"), dialect, error)) return false;
    model_ = program_.Uniform("uModel");
    layerColor_ = program_.Uniform("uLayerColor");
    layerTile_ = program_.Uniform("uLayerTile");
    layerCount_ = program_.Uniform("uLayerCount");
    // Each sampler is tied to its texture unit once here, so these numbers must match the units
    // Draw binds: the splat map on 2, layers 0 to 3 on 3 to 6. Draw itself binds nothing to unit
    // 1, so the shadow map has to be there beforehand.
    program_.Sampler("uShadowMap", 1);
    program_.Sampler("uSplat", 2);
    program_.Sampler("uLayer0", 3);
    program_.Sampler("uLayer1", 4);
    program_.Sampler("uLayer2", 5);
    program_.Sampler("uLayer3", 6);
    return true;
}

template <class Each>
void GlTerrainPass::ForVisible(const ViewInfo& v, const Frustum& frustum, bool casters,
                               GlResources& resources, Each&& each) {
    auto& registry = resources.GetHost().Statics<host::RenderRegistry>();
    for (host::Terrain* t : registry.terrains.Items()) {
        if (casters && !t->CastShadows) continue;
        // The camera's mask counts for shadows too: a terrain on a layer the camera hides casts
        // none in that view.
        if ((v.camera->CullingMask & (1 << t->GetNode().Layer())) == 0) continue;
        if (!frustum.Intersects(t->WorldBounds())) continue;
        GpuTerrain& gt = resources.Terrain(*t);
        GpuMesh& g = resources.Mesh(gt.mesh);
        // Only the node's position enters the model matrix; its rotation and scale do not affect
        // the drawn terrain. The vertex array is bound after the callback, so bindings made in
        // there cannot displace it.
        each(*t, gt, host::Matrix4x4::Translate(t->GetNode().Position()));
        glBindVertexArray(g.vao.Id());
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    }
}

void GlTerrainPass::DrawShadows(const ViewInfo& v, const host::Matrix4x4& lightViewProj, GLint mvpUniform,
                                GlResources& resources, RenderStats& stats) {
    ForVisible(v, Frustum::FromMatrix(lightViewProj), true, resources,
               [&](const host::Terrain&, GpuTerrain&, const host::Matrix4x4& model) {
                   const host::Matrix4x4 mvp = lightViewProj * model;
                   glUniformMatrix4fv(mvpUniform, 1, GL_FALSE, mvp.Data());
                   ++stats.drawCalls;
               });
}

void GlTerrainPass::Draw(const ViewInfo& v, GlResources& resources, RenderStats& stats) {
    host::Host& host = resources.GetHost();
    ForVisible(v, v.frustum, false, resources,
               [&](const host::Terrain& t, GpuTerrain& gt, const host::Matrix4x4& model) {
                   program_.Use();
                   glUniformMatrix4fv(model_, 1, GL_FALSE, model.Data());
                   float colors[16] = {}, tiles[16] = {};
                   const int layers = std::min(t.AlphamapLayers(), 4);
                   // Every texture is resolved before any is bound: a first upload binds on the
                   // active unit and would take the place of the layer bound there before it.
                   GLuint textures[4];
                   for (int i = 0; i < 4; ++i) {
                       GLuint& tex = textures[i];
                       // Slots past the layer count keep this white texture and zeros in both
                       // arrays, so four textures are bound whatever the count.
                       tex = resources.White();
                       if (i < layers) {
                           const host::TerrainLayer& layer = t.Layers[static_cast<std::size_t>(i)];
                           SetRgb(&colors[i * 4], layer.Color, 1, 1);
                           const std::shared_ptr<host::Texture> lt =
                               layer.Texture.Empty() ? nullptr : layer.Texture.Shared(host);
                           tex = resources.Texture(lt);
                           // The tile size is passed as its reciprocal: 4 gives 0.25, and 0 or
                           // less gives 0 instead of a division by zero. The third value is 1 only
                           // when the layer has a texture.
                           Set4(&tiles[i * 4], layer.TileSize.x > 0 ? 1.0f / layer.TileSize.x : 0.0f,
                                layer.TileSize.y > 0 ? 1.0f / layer.TileSize.y : 0.0f, lt ? 1.0f : 0.0f, 0);
                       }
                   }
                   const GLuint splat = resources.Texture(gt.splat);
                   for (int i = 0; i < 4; ++i) {
                       glActiveTexture(GL_TEXTURE3 + static_cast<GLenum>(i));
                       glBindTexture(GL_TEXTURE_2D, textures[i]);
                   }
                   glActiveTexture(GL_TEXTURE2);
                   glBindTexture(GL_TEXTURE_2D, splat);
                   glActiveTexture(GL_TEXTURE0);
                   glUniform4fv(layerColor_, 4, colors);
                   glUniform4fv(layerTile_, 4, tiles);
                   glUniform1f(layerCount_, static_cast<float>(layers));
                   glEnable(GL_CULL_FACE);
                   ++stats.drawCalls;
               });
}

}  // namespace engine
