/*
 * Creates and deletes OpenGL object names, with the glGen or glDelete call picked at compile time
 * from the handle's kind. The bodies live here rather than in the header, so a kind links only if
 * it is instantiated at the end.
 */
#include "engine/render/GlObjects.h"

namespace engine {

template <GlObjectKind Kind>
GlObject<Kind> GlObject<Kind>::Make() {
    GLuint id = 0;
    if constexpr (Kind == GlObjectKind::Buffer)
        glGenBuffers(1, &id);
    else if constexpr (Kind == GlObjectKind::VertexArray)
        glGenVertexArrays(1, &id);
    else if constexpr (Kind == GlObjectKind::Texture)
        glGenTextures(1, &id);
    else if constexpr (Kind == GlObjectKind::Framebuffer)
        glGenFramebuffers(1, &id);
    else
        glGenRenderbuffers(1, &id);
    return GlObject(id);
}

template <GlObjectKind Kind>
void GlObject<Kind>::Reset() {
    // An empty handle makes no GL call, so it can die without a context.
    if (!id_) return;
    if constexpr (Kind == GlObjectKind::Buffer)
        glDeleteBuffers(1, &id_);
    else if constexpr (Kind == GlObjectKind::VertexArray)
        glDeleteVertexArrays(1, &id_);
    else if constexpr (Kind == GlObjectKind::Texture)
        glDeleteTextures(1, &id_);
    else if constexpr (Kind == GlObjectKind::Framebuffer)
        glDeleteFramebuffers(1, &id_);
    else
        glDeleteRenderbuffers(1, &id_);
    // Cleared so that a later Reset or the destructor cannot delete a name GL has since reused.
    id_ = 0;
}

template class GlObject<GlObjectKind::Buffer>;
template class GlObject<GlObjectKind::VertexArray>;
template class GlObject<GlObjectKind::Texture>;
template class GlObject<GlObjectKind::Framebuffer>;
template class GlObject<GlObjectKind::Renderbuffer>;

}  // namespace engine
