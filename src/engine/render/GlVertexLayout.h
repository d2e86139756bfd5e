#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <initializer_list>

#include "engine/render/GlObjects.h"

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

// Geometry rebuilt every frame (trails, the UI batch): a vertex array over its own vertex and
// index buffers, laid out once.
struct GlStreamGeometry {
    GlVertexArray vao;
    GlBuffer vbo, ibo;

    // Left bound: vertex array, vertex and index buffers.
    void Bind() const;
};
GlStreamGeometry MakeStreamGeometry(GLsizei stride, std::initializer_list<GlAttribute> attributes);

}  // namespace engine
