/*
 * Gathers a view's shading inputs in a CPU copy of the uniform block and sends it to the GPU in
 * one upload. Fill reads the shadow pass's matrix, size and state, so that pass must already have
 * run for the same view. Fourth lanes that a colour or vector leaves free carry flags and scalars,
 * which ties the order of arguments here to the shaders.
 */
#include "engine/render/GlFrameUniforms.h"

#include <cmath>
#include <cstring>

#include "engine/render/GlShadowPass.h"

namespace engine {

namespace {

// The floats are copied in stored order, column by column, which is how GLSL reads a matrix by
// default.
void SetMatrix(float* dst, const host::Matrix4x4& m) {
    std::memcpy(dst, m.Data(), sizeof(float) * 16);
}

}  // namespace

void Set4(float* dst, float x, float y, float z, float w) {
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
    dst[3] = w;
}

void Set4(float* dst, const host::Vector3& v, float w) {
    Set4(dst, v.x, v.y, v.z, w);
}

void SetRgb(float* dst, const host::Color& c, float scale, float w) {
    Set4(dst, c.r * scale, c.g * scale, c.b * scale, w);
}

GlFrameUniforms::GlFrameUniforms() : ubo_(GlBuffer::Make()) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_.Id());
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Block), nullptr, GL_DYNAMIC_DRAW);
}

void GlFrameUniforms::Fill(const FrameInfo& f, const ViewInfo& v, const GlShadowPass& shadow) {
    using host::Vector3;
    Block& b = block_;
    SetMatrix(b.viewProj, v.viewProjection);
    SetMatrix(b.invViewProj, v.viewProjection.Inverse());
    // Maps clip coordinates from -1..1 to the 0..1 of texture and depth lookups: -1 becomes 0 and
    // 1 becomes 1. It multiplies from the left because it applies after the light's projection.
    host::Matrix4x4 bias = host::Matrix4x4::Identity();
    bias(0, 0) = bias(1, 1) = bias(2, 2) = 0.5f;
    bias(0, 3) = bias(1, 3) = bias(2, 3) = 0.5f;
    SetMatrix(b.shadowMatrix, bias * shadow.ViewProjection());
    Set4(b.cameraPos, v.position, 1);
    Set4(b.cameraRight, v.rotation * Vector3::Right(), 0);
    Set4(b.cameraUp, v.rotation * Vector3::Up(), 0);
    if (f.hasSun) {
        const host::Light& sun = *f.sun.light;
        // The last lane tells whether there is a sun. Without one the colour is black and the
        // direction is still a unit vector.
        Set4(b.sunDir, -f.sun.direction, 1);
        SetRgb(b.sunColor, sun.Color, sun.Intensity,
               shadow.Active() ? host::Mathf::Clamp01(sun.ShadowStrength) : 0);
    } else {
        Set4(b.sunDir, 0, 1, 0, 0);
        Set4(b.sunColor, 0, 0, 0, 0);
    }
    // The second lane is one shadow texel in texture coordinates, 1/2048 for a map of 2048; a size
    // of zero gives 0 instead of a division by zero.
    Set4(b.shadowParams, shadow.Active() ? 1.0f : 0.0f,
         shadow.Size() > 0 ? 1.0f / static_cast<float>(shadow.Size()) : 0.0f, 0.0006f,
         shadow.Soft() ? 1.0f : 0.0f);
    Set4(b.shadowOffset, shadow.WorldTexel() * 1.5f, 0, 0, 0);
    const host::RenderEnvironment& env = f.environment;
    SetRgb(b.ambientSky, env.AmbientSkyColor, env.AmbientIntensity, 0);
    SetRgb(b.ambientGround, env.AmbientGroundColor, env.AmbientIntensity, 0);
    // The mode travels in the fog colour's last lane: 0 off, 1 linear, 2 exponential, 3 for the
    // remaining mode.
    float fogMode = 0;
    if (env.Fog)
        fogMode = env.FogMode == host::FogMode::Linear        ? 1.0f
                  : env.FogMode == host::FogMode::Exponential ? 2.0f
                                                              : 3.0f;
    SetRgb(b.fogColor, env.FogColor, 1, fogMode);
    Set4(b.fogParams, env.FogDensity, env.FogStartDistance, env.FogEndDistance, 0);
    SetRgb(b.skyTop, env.SkyColor, 1, 0);
    SetRgb(b.skyHorizon, env.HorizonColor, 1, 0);
    SetRgb(b.skyGround, env.GroundColor, 1, 0);
    Set4(b.lightCount, static_cast<float>(v.lights.size()), 0, 0, 0);
    // The view must hold at most MaxViewLights lights, the length of the block's arrays. Entries
    // past the count keep older values, so shaders must stop at lightCount.
    for (std::size_t i = 0; i < v.lights.size(); ++i) {
        const LightItem& li = v.lights[i];
        const host::Light& l = *li.light;
        const bool spot = l.Type == host::LightType::Spot;
        // SpotAngle is the full cone: 60 gives a half angle of 30 degrees, cosine about 0.866, and
        // an inner cone at 22.5 degrees, about 0.924. The clamp keeps the half angle below 90
        // degrees.
        const float outer = host::Mathf::Clamp(l.SpotAngle, 1.0f, 179.0f) * 0.5f * host::Mathf::Deg2Rad;
        Set4(b.lightPos[i], li.position, l.Range);
        SetRgb(b.lightColor[i], l.Color, l.Intensity, spot ? 1.0f : 0.0f);
        Set4(b.lightDir[i], li.direction, std::cos(outer));
        Set4(b.lightSpot[i], std::cos(outer * 0.75f), 0, 0, 0);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_.Id());
    // Fresh storage for each view lets draws already queued keep reading the previous contents.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Block), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Block), &b);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo_.Id());
}

}  // namespace engine
