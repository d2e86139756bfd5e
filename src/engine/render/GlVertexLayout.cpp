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

}  // namespace engine
