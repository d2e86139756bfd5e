#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <initializer_list>

namespace engine {

// One float attribute of a vertex (or, with a divisor, of an instance).
struct GlAttribute {
    GLuint index;
    GLint size;          // floats
    std::size_t offset;  // bytes into the vertex
    GLuint divisor = 0;  // 1: advances per instance
};

// Describes the attributes read from the buffer bound to GL_ARRAY_BUFFER, into the bound vertex
// array. The one place vertex formats are spelled out to OpenGL.
void SetVertexLayout(GLsizei stride, std::initializer_list<GlAttribute> attributes);

}  // namespace engine
