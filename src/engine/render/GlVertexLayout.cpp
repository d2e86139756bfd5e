/*
 * Records float attributes into vertex arrays and makes buffer sets that are laid out once, then
 * refilled by their users.
 */
#include "engine/render/GlVertexLayout.h"

namespace engine {

void SetVertexLayout(GLsizei stride, std::initializer_list<GlAttribute> attributes) {
    for (const GlAttribute& a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(a.offset));
        if (a.divisor) glVertexAttribDivisor(a.index, a.divisor);
    }
}

void GlStreamGeometry::Bind() const {
    // The vertex array goes first because the index buffer binding is stored in it. The
    // GL_ARRAY_BUFFER binding is not, so uploads need it set again.
    glBindVertexArray(vao.Id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo.Id());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo.Id());
}

GlStreamGeometry MakeStreamGeometry(GLsizei stride, std::initializer_list<GlAttribute> attributes) {
    GlStreamGeometry g{GlVertexArray::Make(), GlBuffer::Make(), GlBuffer::Make()};
    g.Bind();
    SetVertexLayout(stride, attributes);
    glBindVertexArray(0);
    return g;
}

}  // namespace engine
