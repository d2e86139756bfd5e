#pragma once

#include <epoxy/gl.h>

#include "engine/render/GlObjects.h"
#include "engine/render/SceneFrame.h"
#include "host/math/Color.h"
#include "host/math/Vector3.h"

namespace engine {

class GlShadowPass;

// Float helpers for uniform data: four floats at `dst`.
void Set4(float* dst, float x, float y, float z, float w);
void Set4(float* dst, const host::Vector3& v, float w);
void SetRgb(float* dst, const host::Color& c, float scale, float w);

// The "Frame" uniform block every scene program reads (binding point 0): camera, sun and its
// shadow map, ambient light, fog, sky and the view's point and spot lights.
class GlFrameUniforms {
public:
    GlFrameUniforms();
    // Fills and binds the block for one view, after its shadow pass.
    void Fill(const FrameInfo& f, const ViewInfo& v, const GlShadowPass& shadow);

private:
    // std140: matrices and vec4s only, so C++ and GLSL agree on offsets.
    struct Block {
        float viewProj[16];
        float invViewProj[16];
        float shadowMatrix[16];
        float cameraPos[4];
        float cameraRight[4];
        float cameraUp[4];
        float sunDir[4];
        float sunColor[4];
        float shadowParams[4];
        float shadowOffset[4];
        float ambientSky[4];
        float ambientGround[4];
        float fogColor[4];
        float fogParams[4];
        float skyTop[4];
        float skyHorizon[4];
        float skyGround[4];
        float lightCount[4];
        float lightPos[MaxViewLights][4];
        float lightColor[MaxViewLights][4];
        float lightDir[MaxViewLights][4];
        float lightSpot[MaxViewLights][4];
    };
    static_assert(sizeof(Block) == (3 * 16 + 15 * 4 + 4 * MaxViewLights * 4) * sizeof(float));

    GlBuffer ubo_;
    Block block_{};
};

}  // namespace engine
