#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ShaderDialect {
    Core330,  // desktop: OpenGL 3.3 core
    Es300,    // phones: OpenGL ES 3.0
};

// One program's sources without their #version line: the bodies keep to what GLSL 3.30 core and
// GLSL ES 3.00 both accept (precision statements included, which 3.30 ignores), so the dialects
// differ in that one line only.
struct ShaderSource {
    std::string_view name;
    std::string_view vertex;
    std::string_view fragment;
};

// Every program the OpenGL renderer uses.
const std::vector<ShaderSource>& ShaderSources();
const ShaderSource& FindShader(std::string_view name);
// The full text for a dialect: its #version line, then the body.
std::string ShaderText(std::string_view body, ShaderDialect dialect);

}  // namespace engine
