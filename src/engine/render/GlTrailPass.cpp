/*
 * Gathers the ribbons of the trails a view's camera may see into one vertex and one index array,
 * uploads both once, then draws them in ranges that share a material. The member arrays are
 * refilled on each Draw and hold nothing that later calls rely on. Build must come first, as it
 * makes the buffers and looks up the uniforms.
 */
#include "engine/render/GlTrailPass.h"

#include <cstddef>

#include "engine/render/GlVertexLayout.h"
#include "host/render/RenderRegistry.h"
#include "host/render/TrailRenderer.h"

namespace engine {

bool GlTrailPass::Build(ShaderDialect dialect, std::string& error) {
    if (!program_.Build(FindShader("trail"), dialect, error)) return false;
    color_ = program_.Uniform("uColor");
    texturing_ = program_.Uniform("uTexturing");
    program_.Sampler("uMainTex", 0);
    // Slots 0, 1 and 2 take 3, 2 and 4 floats, so a change to RibbonVertex or to the trail
    // shader's inputs has to be mirrored here.
    geometry_ = MakeStreamGeometry(
        sizeof(RibbonVertex),
        {{0, 3, 0}, {1, 2, offsetof(RibbonVertex, u)}, {2, 4, offsetof(RibbonVertex, color)}});
    return true;
}

void GlTrailPass::Draw(const ViewInfo& v, GlResources& resources, RenderStats& stats) {
    auto& registry = resources.GetHost().Statics<host::RenderRegistry>();
    struct Range {
        std::shared_ptr<host::Material> material;
        std::uint32_t first, count;
    };
    std::vector<Range> ranges;
    ribbon_.clear();
    indices_.clear();
    for (const host::TrailRenderer* t : registry.trails.Items()) {
        if ((v.camera->CullingMask & (1 << t->GetNode().Layer())) == 0) continue;
        const auto first = static_cast<std::uint32_t>(indices_.size());
        AppendTrailRibbon(*t, v.position, ribbon_, indices_);
        const auto count = static_cast<std::uint32_t>(indices_.size()) - first;
        if (!count) continue;
        // Trails in a row with one material (a car's skid marks) are one draw, still in order.
        std::shared_ptr<host::Material> m = t->SharedMaterial();
        // If one trail fills indices 0 to 11 and the next adds 12 more with the same material, the
        // range grows from 12 to 24 instead of a second one starting. Materials are compared by
        // pointer, so equal but separate ones stay apart, while neighbours without a material
        // merge.
        if (!ranges.empty() && ranges.back().material == m &&
            ranges.back().first + ranges.back().count == first)
            ranges.back().count += count;
        else
            ranges.push_back({std::move(m), first, count});
    }
    stats.trailVertices += static_cast<int>(ribbon_.size());
    if (ranges.empty()) return;
    geometry_.Bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ribbon_.size() * sizeof(RibbonVertex)),
                 ribbon_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    program_.Use();
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    for (const Range& r : ranges) {
        const std::shared_ptr<host::Material>& m = r.material;
        const host::Color c = m ? m->Color : host::Color::White();
        const std::shared_ptr<host::Texture> tex = m ? m->GetTexture(resources.GetHost()) : nullptr;
        glUniform4f(color_, c.r, c.g, c.b, c.a);
        // A texture scale of 4 gives 0.25; a zero scale or a missing material gives 1, which
        // avoids dividing by zero.
        const float repeat = m && m->TextureScale.x != 0 ? 1.0f / m->TextureScale.x : 1.0f;
        glUniform4f(texturing_, tex ? 1.0f : 0.0f, repeat, 0, 0);
        glBindTexture(GL_TEXTURE_2D, resources.Texture(tex));
        // Set for each range, since the one before may have used the other mode. Additive ranges
        // leave the target's alpha as it was.
        if (m && m->Mode == host::RenderMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // With an index buffer bound, the last argument is an offset in bytes: a first index of 12
        // becomes 48.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(r.first) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
}

}  // namespace engine
