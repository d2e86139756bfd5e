/*
 * Renders scene depth from the sun's direction into a square texture, for one view at a time.
 * Build must succeed first; Render then fits a light-space box around the shadowed part of the
 * view, gathers the casters sorted by mesh, and draws them through DrawPooled or as instanced
 * draws, with terrains last. Both paths collect world transforms in the shared instance buffer,
 * upload it once, and only then draw. The matrix, texel size and softness stay in members for
 * later readers.
 */
#include "engine/render/GlShadowPass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlTerrainPass.h"

namespace engine {

namespace {

// Allocates depth storage without filling it and turns on comparison sampling: a lookup tells
// whether the reference depth is less than or equal to the stored one, and linear filtering can
// blend neighbouring results. Leaves the texture bound.
void DepthTexture(GLuint texture, int size) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

}  // namespace

bool GlShadowPass::Build(ShaderDialect dialect, std::string& error) {
    if (!program_.Build(FindShader("shadow"), dialect, error)) return false;
    mvp_ = program_.Uniform("uLightModelViewProj");
    // A shadow sampler always has a depth texture to point at, lit or not.
    none_ = GlTexture::Make();
    DepthTexture(none_.Id(), 1);
    fbo_ = GlFramebuffer::Make();
    instances_.Init();
    indirect_ = GlBuffer::Make();
    return true;
}

// A size change keeps the texture name and replaces only its storage. The early return leaves the
// framebuffer binding alone, so Render binds it again itself.
void GlShadowPass::EnsureMap(int size) {
    if (map_ && size == size_) return;
    size_ = size;
    if (!map_) map_ = GlTexture::Make();
    DepthTexture(map_.Id(), size);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.Id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map_.Id(), 0);
    const GLenum none = GL_NONE;
    // With depth as the sole attachment, colour drawing and reading are switched off; a selected
    // buffer without an attachment can make the framebuffer incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

void GlShadowPass::DrawPooled(GlResources& resources, RenderStats& stats) {
    // A block of instances per call; a mesh's run of casters may go on in the next block.
    std::vector<Call>& calls = calls_;
    calls.clear();
    commands_.clear();
    const auto max = static_cast<std::size_t>(std::max(maxInstances_, 1));
    std::size_t inBlock = max;
    for (std::size_t i = 0; i < casters_.size(); ++i) {
        if (inBlock == max) {
            calls.push_back({instances_.Start(), commands_.size(), 0});
            inBlock = 0;
        }
        instances_.Add(casters_[i].item->world);
        // inBlock is zero right after a new block starts, so a run is split there and gets a fresh
        // command, whose base instance counts from that block. With a limit of 4 and casters
        // AAABBB, the first call holds three A at base 0 and one B at base 3, the second two B at
        // base 0.
        const bool sameRun = i > 0 && casters_[i].meshRank == casters_[i - 1].meshRank && inBlock > 0;
        if (sameRun) {
            ++commands_.back().instanceCount;
        } else {
            const PooledMesh& pooled = resources.Pool().Get(casters_[i].mesh);
            commands_.push_back(
                {pooled.indexCount, 1, pooled.firstIndex, pooled.baseVertex, static_cast<GLuint>(inBlock)});
            ++calls.back().commands;
        }
        ++inBlock;
    }
    instances_.Upload();
    if (calls.empty()) return;
    glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect_.Id());
    glBufferData(GL_DRAW_INDIRECT_BUFFER, static_cast<GLsizeiptr>(commands_.size() * sizeof(GlDrawCommand)),
                 commands_.data(), GL_STREAM_DRAW);
    glBindVertexArray(resources.Pool().VertexArray());
    for (const Call& c : calls) {
        instances_.Bind(c.offset);
        resources.Pool().MultiDraw(c.firstCommand, c.commands);
        ++stats.drawCalls;
        stats.multiDrawCommands += static_cast<int>(c.commands);
    }
}

void GlShadowPass::Render(const FrameInfo& f, const ViewInfo& v, GlResources& resources,
                          GlTerrainPass& terrains, RenderStats& stats) {
    using host::Quaternion;
    using host::Vector3;
    active_ = false;
    const host::QualityLevel& q = f.quality;
    if (!f.hasSun || f.sun.light->Shadows == host::LightShadows::None ||
        q.Shadows == host::ShadowQuality::Disable || q.ShadowDistance <= 0 ||
        f.sun.light->ShadowStrength <= 0)
        return;
    const host::Camera& cam = *v.camera;
    const float zNear = host::Mathf::Max(cam.NearClipPlane, 0.01f);
    // Shadows end at the nearer of the far plane and the shadow distance: 1000 and 150 give 150.
    // The added 0.1 keeps the slice from collapsing when the near plane lies beyond that.
    const float zFar = host::Mathf::Max(host::Mathf::Min(cam.FarClipPlane, q.ShadowDistance), zNear + 0.1f);
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    const Vector3 fwd = v.rotation * Vector3::Forward(), right = v.rotation * Vector3::Right(),
                  up = v.rotation * Vector3::Up();
    // The sphere around the part of the view that gets shadows: stable as the camera turns.
    Vector3 corners[8];
    int k = 0;
    for (float d : {zNear, zFar}) {
        const float h = cam.Orthographic ? cam.OrthographicSize
                                         : d * std::tan(cam.FieldOfView * host::Mathf::Deg2Rad * 0.5f);
        const float w = h * aspect;
        const Vector3 c = v.position + fwd * d;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = c + right * (w * sx) + up * (h * sy);
    }
    Vector3 center;
    for (const Vector3& c : corners)
        center += c;
    center /= 8.0f;
    float radius = 0;
    for (const Vector3& c : corners)
        radius = host::Mathf::Max(radius, host::Distance(c, center));
    // Rounding up to quarter units absorbs small float changes in the radius, which would alter
    // the texel size and upset the snapping below: 10.1 becomes 10.25.
    radius = std::ceil(radius * 4.0f) / 4.0f;

    const int size = std::clamp(q.ShadowResolution, 256, 4096);
    EnsureMap(size);
    const Vector3 dir = f.sun.direction == Vector3::Zero() ? Vector3::Down() : f.sun.direction;
    // A nearly vertical light is almost parallel to the usual up vector, which would leave the
    // roll ill-defined, so Forward serves as up there.
    const Quaternion rot =
        Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // Whole texels only, so shadow edges do not crawl when the camera moves.
    const float texel = 2 * radius / static_cast<float>(size);
    // Snapping happens in light space, where x and y run along the map's axes; z is kept as is.
    // With radius 32 and 1024 texels a texel is 0.0625, so x = 1.1 becomes 1.0625.
    Vector3 lc = Inverse(rot) * center;
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    center = rot * lc;
    const float back = 200;  // m towards the sun: casters outside the view still shade it
    const Vector3 eye = center - dir * (radius + back);
    // Seen from the eye, the sphere spans depths from back to 2 * radius + back, which is the far
    // plane; radius 32 gives 200 to 264.
    viewProj_ = host::Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, 2 * radius + back) *
                host::Matrix4x4::View(eye, rot);
    worldTexel_ = texel;
    soft_ = f.sun.light->Shadows == host::LightShadows::Soft && q.Shadows == host::ShadowQuality::All;
    const Frustum frustum = Frustum::FromMatrix(viewProj_);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_.Id());
    glViewport(0, 0, size, size);
    // Scissoring must be off and depth writes on before the clear, which obeys both.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    program_.Use();
    casters_.clear();
    ranks_.clear();
    for (const RenderItem& item : f.items) {
        const host::MeshRenderer& r = *item.renderer;
        if (!r.CastShadows || (v.camera->CullingMask & (1 << item.layer)) == 0 ||
            !frustum.Intersects(item.bounds))
            continue;
        // One submesh that is opaque or has no material makes the whole item a caster; an item
        // with no submeshes is skipped.
        bool solid = false;
        for (int s = 0; s < r.SubMeshCount(); ++s) {
            const host::Material* m = r.MaterialFor(s);
            if (!m || !m->IsTransparent()) solid = true;
        }
        if (!solid) continue;
        std::shared_ptr<host::Mesh> mesh = resources.Drawn(item.mesh);
        // Ranks are keyed by raw address. The caster's shared pointer keeps the mesh alive
        // meanwhile, so no other mesh can take that address.
        const auto rank = ranks_.try_emplace(mesh.get(), static_cast<std::uint32_t>(ranks_.size()));
        casters_.push_back({&item, std::move(mesh), rank.first->second});
    }
    // One draw per mesh, in the order the meshes first appear.
    std::stable_sort(casters_.begin(), casters_.end(),
                     [](const Caster& a, const Caster& b) { return a.meshRank < b.meshRank; });
    instances_.Clear();
    glUniformMatrix4fv(mvp_, 1, GL_FALSE, viewProj_.Data());
    if (multiDraw_) {
        DrawPooled(resources, stats);
    } else {
        struct Draw {
            std::size_t first, count, offset;
        };
        std::vector<Draw> draws;
        for (std::size_t i = 0; i < casters_.size();) {
            // Starting at 1 keeps the loop advancing even under a limit of zero. Five casters of
            // one mesh with a limit of 2 give draws of 2, 2 and 1.
            std::size_t n = 1;
            while (i + n < casters_.size() && static_cast<int>(n) < maxInstances_ &&
                   casters_[i + n].meshRank == casters_[i].meshRank)
                ++n;
            draws.push_back({i, n, instances_.Start()});
            for (std::size_t c = i; c < i + n; ++c)
                instances_.Add(casters_[c].item->world);
            i += n;
        }
        instances_.Upload();
        for (const Draw& d : draws) {
            GpuMesh& g = resources.Mesh(casters_[d.first].mesh);
            instances_.Bind(d.offset);
            glBindVertexArray(g.vao.Id());
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(d.count));
            ++stats.drawCalls;
        }
    }
    stats.shadowCasters += static_cast<int>(casters_.size());
    instances_.Bind(0);  // terrains are placed by their own matrix
    terrains.DrawShadows(v, viewProj_, mvp_, resources, stats);
    // The earlier framebuffer, viewport, blend and culling state are not restored here.
    glDisable(GL_POLYGON_OFFSET_FILL);
    active_ = true;
}

}  // namespace engine
