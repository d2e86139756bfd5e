#pragma once

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/GlShaders.h"

namespace engine {

// A linked shader program with its uniform locations looked up once.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false with the driver's log in `error`. The "Frame" block, when the
    // program has one, is bound to point 0, the "Instances" block to point 1.
    bool Build(const ShaderSource& source, ShaderDialect dialect, std::string& error);
    GLuint Id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    // -1 when the program has no such uniform (the driver may drop unused ones).
    GLint Uniform(const char* name);
    // Points a sampler uniform at a texture unit.
    void Sampler(const char* name, int unit);

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine
