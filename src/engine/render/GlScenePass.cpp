/*
 * Turns the items a view can see into planned draws and issues them. Build comes first, once; then
 * each view takes Begin, DrawOpaque and DrawTransparent in that order. DrawOpaque sorts both
 * lists, lets Plan fill the shared instance, command and stream arrays, uploads them together and
 * draws the opaque part, while DrawTransparent replays the plan left for it. The draws hold
 * offsets into those buffers and pointers into the frame's items, so the frame must stay unchanged
 * until the transparent draws are made.
 */
#include "engine/render/GlScenePass.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/GlTerrainPass.h"

namespace engine {

namespace {

// OwnLook and OwnEmission must agree on this name: the first lets a renderer with this property
// share a draw because the second hands its value to the instance.
constexpr const char* kEmission = "_EmissionColor";

// A block that sets more than the emission changes the material's look for that renderer alone;
// the emission an instance carries itself.
bool OwnLook(const host::MeshRenderer& r) {
    // The emission alone gives false. Emission plus a float, two colours, or a block with nothing
    // in it give true, and that renderer is drawn with uniforms of its own.
    if (!r.HasPropertyBlock()) return false;
    const host::PropertyBlock& b = r.Properties();
    return !b.Floats().empty() || b.Colors().size() != 1 || b.Colors()[0].Name != kEmission;
}

// The result points into the renderer's block, so it is to be used before the block changes. Null
// leaves the instance with the material's emission.
const host::Color* OwnEmission(const host::MeshRenderer& r) {
    if (!r.HasPropertyBlock()) return nullptr;
    for (const host::NamedColor& c : r.Properties().Colors())
        if (c.Name == kEmission) return &c.Value;
    return nullptr;
}

// Shadow reception is a uniform of the whole draw, so it has to match. Two renderers with looks of
// their own do not match even if their blocks are equal. Callers compare the material themselves.
bool SameLook(const host::MeshRenderer& a, const host::MeshRenderer& b) {
    return a.ReceiveShadows == b.ReceiveShadows && !OwnLook(a) && !OwnLook(b);
}

// Even an emission-only block rules a renderer out, since a merged draw has no instance entry per
// object to carry it. Merge reads one normal per vertex, hence the equal counts.
bool Mergeable(const host::MeshRenderer& r, const host::Mesh& mesh) {
    return !r.HasPropertyBlock() && mesh.vertices.size() <= GlScenePass::MaxBatchedVertices &&
           mesh.normals.size() == mesh.vertices.size();
}

}  // namespace

bool GlScenePass::Build(ShaderDialect dialect, std::string& error) {
    if (!lit_.Build(FindShader("lit"), dialect, error)) return false;
    if (!sky_.Build(FindShader("sky"), dialect, error)) return false;
    // Filled by position, so the order must follow the fields of litLoc_: color, emission,
    // material, st, flags.
    litLoc_ = {lit_.Uniform("uColor"), lit_.Uniform("uEmission"), lit_.Uniform("uMaterial"),
               lit_.Uniform("uMainTexST"), lit_.Uniform("uFlags")};
    lit_.Sampler("uMainTex", 0);
    lit_.Sampler("uShadowMap", 1);
    // The sky's corners come from gl_VertexID, but a core profile still refuses to draw without a
    // vertex array bound.
    emptyVao_ = GlVertexArray::Make();
    instances_.Init();
    indirect_ = GlBuffer::Make();
    // Eight floats a vertex: position at 0, normal at 3, uv at 6, on the attribute locations of
    // the lit shader. Merge writes exactly this stride.
    stream_ = MakeStreamGeometry(8 * sizeof(float),
                                 {{0, 3, 0}, {1, 3, 3 * sizeof(float)}, {2, 2, 6 * sizeof(float)}});
    return true;
}

void GlScenePass::Begin(const FrameInfo& f, const ViewInfo& v, GLuint framebuffer, GLuint shadowMap,
                        bool glow, RenderStats& stats) {
    glow_ = glow;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Off during the colour clear and the sky, or the background would land in the glow and bloom.
    GlTarget::WriteGlow(false);
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
    // glClear ignores the viewport but obeys the scissor, so this keeps the clear inside the
    // view's rectangle.
    glEnable(GL_SCISSOR_TEST);
    // A depth clear does nothing while depth writes are masked, as they are for transparent draws.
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
            if (glow_) {
                // The glow starts black whatever colour the view clears to.
                static constexpr GLfloat kBlack[4] = {0, 0, 0, 0};
                GlTarget::WriteGlow(true);
                glClearBufferfv(GL_COLOR, 1, kBlack);
                GlTarget::WriteGlow(false);
            }
            break;
        }
        // Colour and glow stay as earlier views left them; this view merely starts with fresh
        // depth.
        case host::CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case host::CameraClearFlags::Nothing:
            break;
    }
    // The shadow map stays on unit 1 for the lit draws. Unit 0 is made active again for the
    // material textures.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);

    // The sky neither tests nor writes depth, so whatever is drawn afterwards covers it. The depth
    // mask and test are turned back on before the meshes need them.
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
    // The size is read before the insertion, so new pointers get 0, 1, 2 and known ones keep their
    // number. Materials and meshes share the counter: a first item gets 0 and 1, a second with the
    // same material and a new mesh gets 0 and 2.
    const auto rank = [this](const void* p) {
        return ranks_.try_emplace(p, static_cast<std::uint32_t>(ranks_.size())).first->second;
    };
    for (std::uint32_t index : v.visible) {
        const RenderItem& item = f.items[index];
        const host::MeshRenderer& r = *item.renderer;
        // The squared distance sorts the same as the distance and saves a root.
        const float dist = (item.bounds.center - v.position).SqrMagnitude();
        // Twins resolve to one pointer here, which lets Plan put equal meshes of different assets
        // in one run.
        const std::shared_ptr<host::Mesh> mesh = resources.Drawn(item.mesh);
        for (int s = 0; s < r.SubMeshCount(); ++s) {
            const host::SubMesh range = r.SubMeshRange(*mesh, s);
            if (range.IndexCount <= 0) continue;
            const host::Material* m = r.MaterialFor(s);
            if (!m) m = &resources.DefaultMaterial();
            (m->IsTransparent() ? transparent_ : opaque_)
                .push_back({&item, mesh, m, range, dist, rank(m), rank(mesh.get())});
        }
    }
    // Grouped by material, then mesh and range, for fewer state changes and long runs of instances.
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.materialRank != b.materialRank) return a.materialRank < b.materialRank;
        if (a.meshRank != b.meshRank) return a.meshRank < b.meshRank;
        // Ranges with equal starts but different lengths tie here; Plan compares the whole range
        // and splits them.
        return a.range.IndexStart < b.range.IndexStart;
    });
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    // Cleared once for both Plan calls, because the opaque and transparent draws keep offsets into
    // the same arrays. Clearing between the calls would break the first plan.
    instances_.Clear();
    streamVertices_.clear();
    streamIndices_.clear();
    commands_.clear();
    Plan(opaque_, false, opaqueDraws_, resources);
    Plan(transparent_, true, transparentDraws_, resources);
    instances_.Upload();
    if (!commands_.empty()) {
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect_.Id());
        glBufferData(GL_DRAW_INDIRECT_BUFFER,
                     static_cast<GLsizeiptr>(commands_.size() * sizeof(GlDrawCommand)), commands_.data(),
                     GL_STREAM_DRAW);
    }
    if (!streamIndices_.empty()) {
        stream_.Bind();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamVertices_.size() * sizeof(float)),
                     streamVertices_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(streamIndices_.size() * sizeof(std::uint32_t)),
                     streamIndices_.data(), GL_STREAM_DRAW);
        // The index buffer binding belongs to the vertex array, so this is released before other
        // code binds index buffers.
        glBindVertexArray(0);
    }

    // The terrain shader has no glow output, so terrains go first, while glow writes are still off
    // from Begin.
    terrains.Draw(v, resources, stats);
    GlTarget::WriteGlow(glow_);
    DrawAll(opaque_, opaqueDraws_, resources, stats);
}

void GlScenePass::DrawTransparent(GlResources& resources, RenderStats& stats) {
    GlTarget::WriteGlow(glow_);
    DrawAll(transparent_, transparentDraws_, resources, stats);
}

bool GlScenePass::Joins(const std::vector<DrawItem>& items, const std::vector<Draw>& draws,
                        const DrawItem& a) const {
    if (!multiDraw_ || draws.empty()) return false;
    const Draw& last = draws.back();
    // A call cannot outgrow its instance block: with a limit of 128, a last draw at base 100 with
    // 28 instances has filled it. Meshes may differ within a call, as the material and look are
    // what the uniforms hold.
    if (last.merged || last.baseInstance + last.count >= static_cast<std::size_t>(maxInstances_))
        return false;
    const DrawItem& b = items[last.first];
    return b.material == a.material && SameLook(*a.item->renderer, *b.item->renderer);
}

void GlScenePass::Plan(const std::vector<DrawItem>& items, bool transparent, std::vector<Draw>& draws,
                       GlResources& resources) {
    draws.clear();
    // At least 1, since a room of zero would keep the inner loop below from advancing.
    const auto max = static_cast<std::size_t>(std::max(maxInstances_, 1));
    for (std::size_t i = 0; i < items.size();) {
        const DrawItem& a = items[i];
        const host::MeshRenderer& ra = *a.item->renderer;
        std::size_t n = 1;
        if (!transparent) {
            while (i + n < items.size() && n < max) {
                const DrawItem& b = items[i + n];
                if (b.material != a.material || b.mesh != a.mesh || !(b.range == a.range) ||
                    !SameLook(ra, *b.item->renderer))
                    break;
                ++n;
            }
        } else if (!multiDraw_ && Mergeable(ra, *a.mesh)) {
            // (A multi-draw call keeps the far-to-near order without the copies.)
            while (i + n < items.size() && n < max) {
                const DrawItem& b = items[i + n];
                if (b.material != a.material || !SameLook(ra, *b.item->renderer) ||
                    !Mergeable(*b.item->renderer, *b.mesh))
                    break;
                ++n;
            }
        }
        // A lone transparent item takes the instanced path below and saves the copy into the
        // stream.
        if (transparent && n > 1) {
            Draw d{i, n, 0, true, 0, 0};
            Merge(items, d);
            draws.push_back(d);
            i += n;
            continue;
        }
        // With multi-draw a run fills what is left of the last call's block and goes on in a new one.
        for (std::size_t done = 0; done < n;) {
            // With a limit of 128, 100 instances in the last call and a run of 50, the first pass
            // takes 28 at base 100 and the second takes 22 at base 0 of a new block.
            Draw d{i + done, 0, 0, false, 0, 0};
            std::size_t room = max;
            if (Joins(items, draws, a)) {
                const Draw& last = draws.back();
                d.instances = last.instances;
                d.baseInstance = static_cast<std::uint32_t>(last.baseInstance + last.count);
                // Zero marks a draw that the head of its call makes; the head counts it instead.
                // The head is kept as an index because the vector may move as it grows.
                d.calls = 0;
                room = max - d.baseInstance;
                ++draws[callHead_].calls;
            } else {
                d.instances = instances_.Start();
                callHead_ = draws.size();
            }
            d.count = std::min(room, n - done);
            for (std::size_t k = 0; k < d.count; ++k) {
                const RenderItem& item = *items[d.first + k].item;
                instances_.Add(item.world, OwnEmission(*item.renderer));
            }
            if (multiDraw_) {
                const PooledMesh& pooled = resources.Pool().Get(a.mesh);
                // With multi-draw on, each draw adds one command, so the commands of a call lie
                // side by side and the head needs just the first index and a count.
                d.command = commands_.size();
                commands_.push_back({static_cast<GLuint>(a.range.IndexCount), static_cast<GLuint>(d.count),
                                     pooled.firstIndex + static_cast<GLuint>(a.range.IndexStart),
                                     pooled.baseVertex, d.baseInstance});
            }
            draws.push_back(d);
            done += d.count;
        }
        i += n;
    }
}

void GlScenePass::Merge(const std::vector<DrawItem>& items, Draw& d) {
    d.indexStart = static_cast<std::uint32_t>(streamIndices_.size());
    for (std::size_t k = d.first; k < d.first + d.count; ++k) {
        const DrawItem& item = items[k];
        const host::Mesh& mesh = *item.mesh;
        // Locals, so the compiler need not fear the output aliasing them.
        float w[16], nm[9];
        std::copy(item.item->world.Data(), item.item->world.Data() + 16, w);
        NormalMatrix(item.item->world, nm);
        // Vertices already in the stream: 2400 floats make the next mesh start at vertex 300. The
        // write pointer is taken after the resize, which may move the storage.
        const auto base = static_cast<std::uint32_t>(streamVertices_.size() / 8);
        const std::size_t n = mesh.vertices.size(), uvs = std::min(mesh.uv.size(), n);
        const host::Vector3* vertices = mesh.vertices.data();
        const host::Vector3* normals = mesh.normals.data();
        streamVertices_.resize(streamVertices_.size() + n * 8);
        float* out = streamVertices_.data() + static_cast<std::size_t>(base) * 8;
        for (std::size_t i = 0; i < n; ++i, out += 8) {
            const host::Vector3 p = vertices[i], nn = normals[i];
            // Column-major: w[12] to w[14] hold the translation. Normals use the normal matrix and
            // are left unnormalised, as the fragment shader normalises them.
            out[0] = w[0] * p.x + w[4] * p.y + w[8] * p.z + w[12];
            out[1] = w[1] * p.x + w[5] * p.y + w[9] * p.z + w[13];
            out[2] = w[2] * p.x + w[6] * p.y + w[10] * p.z + w[14];
            out[3] = nm[0] * nn.x + nm[3] * nn.y + nm[6] * nn.z;
            out[4] = nm[1] * nn.x + nm[4] * nn.y + nm[7] * nn.z;
            out[5] = nm[2] * nn.x + nm[5] * nn.y + nm[8] * nn.z;
            // Zero for vertices beyond the mesh's uv list; the loop below overwrites the rest.
            out[6] = 0;
            out[7] = 0;
        }
        out = streamVertices_.data() + static_cast<std::size_t>(base) * 8;
        for (std::size_t i = 0; i < uvs; ++i) {
            out[i * 8 + 6] = mesh.uv[i].x;
            out[i * 8 + 7] = mesh.uv[i].y;
        }
        // Out-of-range indices collapse onto the mesh's first vertex, as an upload does.
        const auto first = static_cast<std::size_t>(item.range.IndexStart);
        const auto count = static_cast<std::size_t>(item.range.IndexCount);
        const std::size_t at = streamIndices_.size();
        streamIndices_.resize(at + count);
        std::uint32_t* idx = streamIndices_.data() + at;
        const int* triangles = mesh.triangles.data() + first;
        for (std::size_t t = 0; t < count; ++t) {
            // With base 300, index 7 becomes 307, while -1 or an index past the last vertex
            // becomes 300.
            const int index = triangles[t];
            idx[t] =
                base +
                (index >= 0 && static_cast<std::size_t>(index) < n ? static_cast<std::uint32_t>(index) : 0u);
        }
    }
    d.indexCount = static_cast<std::uint32_t>(streamIndices_.size()) - d.indexStart;
}

// A null renderer means the material's own values; otherwise its property block may override them.
// The culling state set here holds until the next material is applied.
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

void GlScenePass::DrawAll(const std::vector<DrawItem>& items, const std::vector<Draw>& draws,
                          GlResources& resources, RenderStats& stats) {
    lit_.Use();
    if (multiDraw_) glBindBuffer(GL_DRAW_INDIRECT_BUFFER, indirect_.Id());
    const host::Material* lastMaterial = nullptr;
    const host::MeshRenderer* lastRenderer = nullptr;
    // Real flags lie between 0 and 1, so -1 forces the first upload.
    float lastFlags[2] = {-1, -1};
    for (const Draw& dr : draws) {
        if (dr.calls == 0) continue;  // made by the multi-draw call before it
        const DrawItem& d = items[dr.first];
        const host::MeshRenderer* r = d.item->renderer;
        // A property block makes the same material look different per renderer.
        const host::MeshRenderer* look = OwnLook(*r) ? r : nullptr;
        // A change of look counts even under the same material, including the step back from an
        // overriding renderer to none.
        if (d.material != lastMaterial || look != lastRenderer) {
            ApplyMaterial(*d.material, look, resources);
            lastMaterial = d.material;
        }
        lastRenderer = look;
        const float flags[2] = {r->ReceiveShadows ? 1.0f : 0.0f, host::Mathf::Clamp01(d.material->ClearCoat)};
        if (flags[0] != lastFlags[0] || flags[1] != lastFlags[1]) {
            glUniform4f(litLoc_.flags, flags[0], flags[1], 0, 0);
            lastFlags[0] = flags[0];
            lastFlags[1] = flags[1];
        }
        // Additive adds colour and keeps the target's alpha; Transparent lets its coverage build
        // up in the alpha. Opaque and cutout leave the function alone, as they are drawn with
        // blending off.
        if (d.material->Mode == host::RenderMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else if (d.material->Mode == host::RenderMode::Transparent)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (dr.merged) {
            // Merged vertices are in world space already, so the entry at offset 0 must leave them
            // where they are.
            instances_.Bind(0);
            glBindVertexArray(stream_.vao.Id());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(dr.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::size_t>(dr.indexStart) *
                                                         sizeof(std::uint32_t)));
        } else if (multiDraw_) {
            instances_.Bind(dr.instances);
            glBindVertexArray(resources.Pool().VertexArray());
            resources.Pool().MultiDraw(dr.command, dr.calls);
            stats.multiDrawCommands += static_cast<int>(dr.calls);
        } else {
            GpuMesh& g = resources.Mesh(d.mesh);
            instances_.Bind(dr.instances);
            glBindVertexArray(g.vao.Id());
            glDrawElementsInstanced(GL_TRIANGLES, d.range.IndexCount, GL_UNSIGNED_INT,
                                    reinterpret_cast<const void*>(
                                        static_cast<std::size_t>(d.range.IndexStart) * sizeof(std::uint32_t)),
                                    static_cast<GLsizei>(dr.count));
        }
        ++stats.drawCalls;
    }
}

}  // namespace engine
