/*
 * Gathers the particles of the emitters a camera may see, sorts them from the view's position and
 * draws them as instances of one four-corner strip. Build records both vertex buffers in a vertex
 * array, and Draw then only has to refill the instance buffer. The particle list is a member, so
 * its memory is reused from frame to frame.
 */
#include "engine/render/GlParticlePass.h"

#include <cstddef>

#include "engine/render/GlVertexLayout.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/RenderRegistry.h"

namespace engine {

bool GlParticlePass::Build(ShaderDialect dialect, std::string& error) {
    if (!program_.Build(FindShader("particle"), dialect, error)) return false;
    // One corner strip, one instance per particle.
    static constexpr float kCorners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    vao_ = GlVertexArray::Make();
    glBindVertexArray(vao_.Id());
    quad_ = GlBuffer::Make();
    glBindBuffer(GL_ARRAY_BUFFER, quad_.Id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    // A layout refers to the array buffer bound at the time, so each buffer is bound just before
    // its own layout is set.
    SetVertexLayout(0, {{0, 2, 0}});
    instances_ = GlBuffer::Make();
    glBindBuffer(GL_ARRAY_BUFFER, instances_.Id());
    SetVertexLayout(sizeof(ParticleInstance), {{1, 4, 0, 1}, {2, 4, offsetof(ParticleInstance, r), 1}});
    glBindVertexArray(0);
    return true;
}

void GlParticlePass::Draw(host::Host& host, const ViewInfo& v, RenderStats& stats) {
    auto& registry = host.Statics<host::RenderRegistry>();
    particles_.clear();
    for (const host::ParticleEmitter* e : registry.emitters.Items())
        if ((v.camera->CullingMask & (1 << e->GetNode().Layer())) != 0) AppendParticles(*e, particles_);
    stats.particles += static_cast<int>(particles_.size());
    if (particles_.empty()) return;
    // Sorted after all emitters are gathered, so particles of overlapping emitters blend in the
    // right order; instances are drawn in buffer order.
    SortParticles(particles_, v.position);
    glBindVertexArray(vao_.Id());
    // The vertex array does not restore the array buffer binding, which the upload needs.
    glBindBuffer(GL_ARRAY_BUFFER, instances_.Id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles_.size() * sizeof(ParticleInstance)),
                 particles_.data(), GL_STREAM_DRAW);
    program_.Use();
    glDisable(GL_CULL_FACE);
    // Premultiplied colour: covering and additive particles share this one draw.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
    ++stats.drawCalls;
}

}  // namespace engine
