/*
 * Draws a batch of textured, coloured quads into a framebuffer, one indexed draw per non-empty
 * command. Build has to succeed first, since it links the program and makes the geometry that Draw
 * fills. Vertices are uploaded afresh for each batch, while the indices follow one fixed pattern
 * and are rewritten only when a batch has more quads than the index buffer holds.
 */
#include "engine/render/GlOverlayPass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/GlVertexLayout.h"

namespace engine {

bool GlOverlayPass::Build(ShaderDialect dialect, std::string& error) {
    if (!program_.Build(FindShader("overlay"), dialect, error)) return false;
    screen_ = program_.Uniform("uScreen");
    program_.Sampler("uTexture", 0);
    geometry_ = MakeStreamGeometry(sizeof(Vertex2D),
                                   {{0, 2, 0}, {1, 2, offsetof(Vertex2D, u)}, {2, 4, offsetof(Vertex2D, r)}});
    return true;
}

void GlOverlayPass::Draw(const Batch2D& batch, GLuint framebuffer, int width, int height,
                         GlResources& resources, RenderStats& stats) {
    const std::size_t quads = batch.QuadCount();
    if (quads == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes a source factor of one so that coverage adds up: 0.5 over an opaque pixel gives
    // 0.5 + 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The uploads and draws below act on the buffers bound here.
    geometry_.Bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(Vertex2D)),
                 batch.Vertices().data(), GL_STREAM_DRAW);
    if (quads > quadCapacity_) {
        // At least doubles, so slowly growing batches seldom rewrite the indices: from 100, a
        // batch of 120 gives 200 and one of 500 gives 500.
        quadCapacity_ = std::max(quads, quadCapacity_ * 2);
        std::vector<std::uint32_t> idx(quadCapacity_ * 6);
        for (std::size_t q = 0; q < quadCapacity_; ++q) {
            const auto b = static_cast<std::uint32_t>(q * 4);
            // Two triangles sharing the diagonal from corner 0 to corner 2; quad 1 gets 4, 5, 6,
            // 4, 6, 7.
            const std::uint32_t six[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(six, six + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
    }
    program_.Use();
    glUniform2f(screen_, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    for (const Batch2D::Command& c : batch.Commands()) {
        if (c.quadCount == 0) continue;
        if (c.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Rounded outwards so that partly covered edge pixels stay: 10.4 to 20.2 becomes x 10,
            // width 11. The size is held at zero or more because glScissor rejects negative ones.
            const int x0 = static_cast<int>(std::floor(c.clip.x)),
                      y0 = static_cast<int>(std::floor(c.clip.y));
            const int x1 = static_cast<int>(std::ceil(c.clip.XMax())),
                      y1 = static_cast<int>(std::ceil(c.clip.YMax()));
            glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, resources.Texture(c.texture));
        // The last argument is a byte offset into the index buffer: quad 2 starts at 2 * 6 * 4 =
        // 48.
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(c.quadCount * 6), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(c.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
    // A scissor left on would also cut later clears and framebuffer copies.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace engine
