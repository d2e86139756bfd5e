/*
 * Compiles a vertex and a fragment shader, links them into a program and serves its uniform
 * locations from a cache. A failure at any stage frees the shaders and program made so far and
 * leaves a message that names the shader source. The GL calls act on the current context, which
 * has to be there from Build to destruction.
 */
#include "engine/render/GlProgram.h"

#include <vector>

namespace engine {

namespace {

// Returns 0 on failure, with the stage and the driver's log in `error`; Build puts the source's
// name in front.
GLuint Compile(GLenum stage, const std::string& text, std::string& error) {
    GLuint shader = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(shader, 1, &src, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The log length counts the terminating zero. With no log the buffer is still one zero
        // byte, so reading it as a string below ends at once.
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const ShaderSource& source, ShaderDialect dialect, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, ShaderText(source.vertex, dialect), error);
    if (!vs) {
        error = std::string(source.name) + " " + error;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, ShaderText(source.fragment, dialect), error);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(source.name) + " " + error;
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked here and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(id_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(source.name) + " link: " + log.data();
        glDeleteProgram(id_);
        // Zeroed so that the destructor does not delete the program a second time.
        id_ = 0;
        return false;
    }
    const GLuint block = glGetUniformBlockIndex(id_, "Frame");
    // A program without the block yields GL_INVALID_INDEX, which must not be passed on as an
    // index.
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(id_, block, 0);
    const GLuint instances = glGetUniformBlockIndex(id_, "Instances");
    if (instances != GL_INVALID_INDEX) glUniformBlockBinding(id_, instances, 1);
    return true;
}

// A missing uniform's -1 is cached too, so the driver is asked once per name.
GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint location = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, location);
    return location;
}

void GlProgram::Sampler(const char* name, int unit) {
    // glUniform1i writes to the program in use, so this one is made current, and stays so. A
    // location of -1 is silently ignored.
    Use();
    glUniform1i(Uniform(name), unit);
}

}  // namespace engine
