#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace engine {

enum class GlObjectKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer };

// One OpenGL object name, deleted with the handle. Move-only; 0 means none. The renderer keeps its
// context current whenever handles die (it makes it current before its members go).
template <GlObjectKind Kind>
class GlObject {
public:
    GlObject() = default;
    static GlObject Make();
    ~GlObject() { Reset(); }
    GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            Reset();
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;

    GLuint Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset();

private:
    explicit GlObject(GLuint id) : id_(id) {}
    GLuint id_ = 0;
};

using GlBuffer = GlObject<GlObjectKind::Buffer>;
using GlVertexArray = GlObject<GlObjectKind::VertexArray>;
using GlTexture = GlObject<GlObjectKind::Texture>;
using GlFramebuffer = GlObject<GlObjectKind::Framebuffer>;
using GlRenderbuffer = GlObject<GlObjectKind::Renderbuffer>;

extern template class GlObject<GlObjectKind::Buffer>;
extern template class GlObject<GlObjectKind::VertexArray>;
extern template class GlObject<GlObjectKind::Texture>;
extern template class GlObject<GlObjectKind::Framebuffer>;
extern template class GlObject<GlObjectKind::Renderbuffer>;

}  // namespace engine
