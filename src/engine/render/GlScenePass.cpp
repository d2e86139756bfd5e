#include "engine/render/GlScenePass.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/GlTerrainPass.h"

namespace engine {

namespace {

// Inverse transpose of the upper 3x3, for normals under non-uniform scale.
void NormalMatrix(const host::Matrix4x4& m, float out[9]) {
    const float a = m.m[0], b = m.m[4], c = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // (inverse)^T = cofactors / det; out is column-major: out[col * 3 + row] = cofactor(row, col).
    out[0] = A * s;
    out[1] = -(b * i - c * h) * s;
    out[2] = (b * f - c * e) * s;
    out[3] = B * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * f - c * d) * s;
    out[6] = C * s;
    out[7] = -(a * h - b * g) * s;
    out[8] = (a * e - b * d) * s;
}

}  // namespace

bool GlScenePass::Build(ShaderDialect dialect, std::string& error) {
    if (!lit_.Build(FindShader("lit"), dialect, error)) return false;
    if (!sky_.Build(FindShader("sky"), dialect, error)) return false;
    litLoc_ = {lit_.Uniform("uModel"),    lit_.Uniform("uNormalMatrix"), lit_.Uniform("uColor"),
               lit_.Uniform("uEmission"), lit_.Uniform("uMaterial"),     lit_.Uniform("uMainTexST"),
               lit_.Uniform("uFlags")};
    lit_.Sampler("uMainTex", 0);
    lit_.Sampler("uShadowMap", 1);
    emptyVao_ = GlVertexArray::Make();
    return true;
}

void GlScenePass::Begin(const FrameInfo& f, const ViewInfo& v, GLuint framebuffer, GLuint shadowMap,
                        RenderStats& stats) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const host::Camera& cam = *v.camera;
    switch (cam.ClearFlags) {
        case host::CameraClearFlags::Skybox:
        case host::CameraClearFlags::SolidColor: {
            const host::Color bg = cam.ClearFlags == host::CameraClearFlags::Skybox
                                       ? f.environment.HorizonColor
                                       : cam.BackgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case host::CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case host::CameraClearFlags::Nothing:
            break;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);

    if (cam.ClearFlags == host::CameraClearFlags::Skybox) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        sky_.Use();
        glBindVertexArray(emptyVao_.Id());
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_DEPTH_TEST);
}

void GlScenePass::DrawOpaque(const FrameInfo& f, const ViewInfo& v, GlTerrainPass& terrains,
                             GlResources& resources, RenderStats& stats) {
    opaque_.clear();
    transparent_.clear();
    ranks_.clear();
    const auto rank = [this](const void* p) {
        return ranks_.try_emplace(p, static_cast<std::uint32_t>(ranks_.size())).first->second;
    };
    for (std::uint32_t index : v.visible) {
        const RenderItem& item = f.items[index];
        const host::MeshRenderer& r = *item.renderer;
        const float dist = (item.bounds.center - v.position).SqrMagnitude();
        for (int s = 0; s < r.SubMeshCount(); ++s) {
            const host::SubMesh range = r.SubMeshRange(*item.mesh, s);
            if (range.IndexCount <= 0) continue;
            const host::Material* m = r.MaterialFor(s);
            if (!m) m = &resources.DefaultMaterial();
            (m->IsTransparent() ? transparent_ : opaque_)
                .push_back({&item, m, range, dist, rank(m), rank(item.mesh.get())});
        }
    }
    // Grouped by material, then mesh, for fewer state changes.
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.materialRank != b.materialRank) return a.materialRank < b.materialRank;
        return a.meshRank < b.meshRank;
    });
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    terrains.Draw(v, resources, stats);
    DrawItems(opaque_, resources, stats);
}

void GlScenePass::DrawTransparent(GlResources& resources, RenderStats& stats) {
    DrawItems(transparent_, resources, stats);
}

void GlScenePass::ApplyMaterial(const host::Material& m, const host::MeshRenderer* r,
                                GlResources& resources) {
    const host::Color c = r ? r->EffectiveColor(m, "_Color") : m.Color;
    const host::Color e = r ? r->EffectiveColor(m, "_EmissionColor") : m.EmissionColor;
    const float smoothness = r ? r->EffectiveFloat(m, "_Glossiness") : m.Smoothness;
    const float cutoff = r ? r->EffectiveFloat(m, "_Cutoff") : m.Cutoff;
    const std::shared_ptr<host::Texture> tex = m.GetTexture(resources.GetHost());
    glUniform4f(litLoc_.color, c.r, c.g, c.b, c.a);
    glUniform4f(litLoc_.emission, e.r, e.g, e.b, 0);
    glUniform4f(litLoc_.material, host::Mathf::Clamp01(smoothness), cutoff, tex ? 1.0f : 0.0f,
                static_cast<float>(m.Mode));
    glUniform4f(litLoc_.st, m.TextureScale.x, m.TextureScale.y, m.TextureOffset.x, m.TextureOffset.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.Texture(tex));
    if (m.DoubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void GlScenePass::DrawItems(const std::vector<DrawItem>& items, GlResources& resources, RenderStats& stats) {
    lit_.Use();
    const host::Material* lastMaterial = nullptr;
    const host::MeshRenderer* lastRenderer = nullptr;
    int lastReceive = -1;
    for (const DrawItem& d : items) {
        const host::MeshRenderer* r = d.item->renderer;
        // A property block makes the same material look different per renderer.
        const bool blockChanged = r != lastRenderer && (r->HasPropertyBlock() ||
                                                        (lastRenderer && lastRenderer->HasPropertyBlock()));
        if (d.material != lastMaterial || blockChanged) {
            ApplyMaterial(*d.material, r, resources);
            lastMaterial = d.material;
        }
        lastRenderer = r;
        if (const int receive = r->ReceiveShadows ? 1 : 0; receive != lastReceive) {
            glUniform4f(litLoc_.flags, static_cast<float>(receive), 0, 0, 0);
            lastReceive = receive;
        }
        if (d.material->Mode == host::RenderMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else if (d.material->Mode == host::RenderMode::Transparent)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        float normal[9];
        NormalMatrix(d.item->world, normal);
        glUniformMatrix4fv(litLoc_.model, 1, GL_FALSE, d.item->world.Data());
        glUniformMatrix3fv(litLoc_.normal, 1, GL_FALSE, normal);
        GpuMesh& g = resources.Mesh(d.item->mesh);
        glBindVertexArray(g.vao.Id());
        glDrawElements(GL_TRIANGLES, d.range.IndexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(d.range.IndexStart) *
                                                     sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
}

}  // namespace engine
