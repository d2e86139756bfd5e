/*
 * Holds the GLSL text of the engine's programs and hands it out by name. Shared pieces are macros
 * of string literals that the compiler joins in front of each body; precision comes first, and the
 * Frame block precedes the fog, sky and lighting functions that read it. ShaderSources pairs
 * vertex and fragment texts, FindShader looks a pair up, and ShaderText puts the version line of
 * the chosen dialect on top. Neither dialect can state block bindings or texture units in the
 * text, so the C++ side has to set them after linking.
 */
#include "engine/render/GlShaders.h"

#include "host/core/Assert.h"

namespace engine {

namespace {

// ---- Shared pieces ----

#define ZORVAN_GLSL_PRECISION      \
    "precision highp float;\n"     \
    "precision highp int;\n"       \
    "precision highp sampler2D;\n" \
    "precision highp sampler2DShadow;\n"

// Per-frame values of one view, in a std140 block bound to point 0 (the layout of GlFrameBlock).
#define ZORVAN_GLSL_FRAME              \
    "layout(std140) uniform Frame {\n" \
    "    mat4 uViewProj;\n"            \
    "    mat4 uInvViewProj;\n"         \
    "    mat4 uShadowMatrix;\n"        \
    "    vec4 uCameraPos;\n"           \
    "    vec4 uCameraRight;\n"         \
    "    vec4 uCameraUp;\n"            \
    "    vec4 uSunDir;\n"              \
    "    vec4 uSunColor;\n"            \
    "    vec4 uShadowParams;\n"        \
    "    vec4 uShadowOffset;\n"        \
    "    vec4 uAmbientSky;\n"          \
    "    vec4 uAmbientGround;\n"       \
    "    vec4 uFogColor;\n"            \
    "    vec4 uFogParams;\n"           \
    "    vec4 uSkyTop;\n"              \
    "    vec4 uSkyHorizon;\n"          \
    "    vec4 uSkyGround;\n"           \
    "    vec4 uLightCount;\n"          \
    "    vec4 uLightPos[16];\n"        \
    "    vec4 uLightColor[16];\n"      \
    "    vec4 uLightDir[16];\n"        \
    "    vec4 uLightSpot[16];\n"       \
    "};\n"

// World and normal matrices of the objects one instanced draw covers (the layout of
// GlInstanceBuffer: 7 vec4 per instance, 128 instances), bound to point 1. The normal matrix's
// spare lanes hold the object's own emission; a negative red leaves the material's. Attribute 3 is
// the draw's base instance where a multi-draw sets one (GlMeshPool), else left off and so 0.
#define ZORVAN_GLSL_INSTANCES                                                                \
    "layout(std140) uniform Instances {\n"                                                   \
    "    vec4 uInstance[896];\n"                                                             \
    "};\n"                                                                                   \
    "layout(location = 3) in float aBaseInstance;\n"                                         \
    "int InstanceIndex() {\n"                                                                \
    "    return int(aBaseInstance) + gl_InstanceID;\n"                                       \
    "}\n"                                                                                    \
    "mat4 InstanceModel() {\n"                                                               \
    "    int b = InstanceIndex() * 7;\n"                                                     \
    "    return mat4(uInstance[b], uInstance[b + 1], uInstance[b + 2], uInstance[b + 3]);\n" \
    "}\n"                                                                                    \
    "mat3 InstanceNormal() {\n"                                                              \
    "    int b = InstanceIndex() * 7 + 4;\n"                                                 \
    "    return mat3(uInstance[b].xyz, uInstance[b + 1].xyz, uInstance[b + 2].xyz);\n"       \
    "}\n"                                                                                    \
    "vec3 InstanceEmission() {\n"                                                            \
    "    int b = InstanceIndex() * 7 + 4;\n"                                                 \
    "    return vec3(uInstance[b].w, uInstance[b + 1].w, uInstance[b + 2].w);\n"             \
    "}\n"

#define ZORVAN_GLSL_FOG                                                                                   \
    "float FogVisibility(float dist) {\n"                                                                 \
    "    float mode = uFogColor.w;\n"                                                                     \
    "    if (mode < 0.5) return 1.0;\n"                                                                   \
    "    if (mode < 1.5) return clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 0.0001), " \
    "0.0, 1.0);\n"                                                                                        \
    "    float d = uFogParams.x * dist;\n"                                                                \
    "    if (mode < 2.5) return clamp(exp(-d), 0.0, 1.0);\n"                                              \
    "    return clamp(exp(-d * d), 0.0, 1.0);\n"                                                          \
    "}\n"

// The sky's gradient in a direction: what the sky shows, and what a glossy coat reflects.
#define ZORVAN_GLSL_SKY                                                                  \
    "vec3 SkyColor(vec3 dir) {\n"                                                        \
    "    if (dir.y >= 0.0) return mix(uSkyHorizon.rgb, uSkyTop.rgb, pow(dir.y, 0.6));\n" \
    "    return mix(uSkyHorizon.rgb, uSkyGround.rgb, pow(-dir.y, 0.35));\n"              \
    "}\n"

// Hemisphere ambient, the sun with its shadow map, and up to 16 point and spot lights.
#define ZORVAN_GLSL_LIGHTING                                                                                 \
    "uniform sampler2DShadow uShadowMap;\n"                                                                  \
    "float SunShadow(vec3 worldPos, vec3 n) {\n"                                                             \
    "    if (uShadowParams.x < 0.5) return 1.0;\n"                                                           \
    "    float texel = uShadowParams.y;\n"                                                                   \
    "    vec4 s = uShadowMatrix * vec4(worldPos + n * uShadowOffset.x, 1.0);\n"                              \
    "    vec3 p = s.xyz / s.w;\n"                                                                            \
    "    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;\n"              \
    "    float r = uShadowParams.w;\n"                                                                       \
    "    float sum = 0.0;\n"                                                                                 \
    "    float taps = 0.0;\n"                                                                                \
    "    for (float dy = -r; dy <= r; dy += 1.0) {\n"                                                        \
    "        for (float dx = -r; dx <= r; dx += 1.0) {\n"                                                    \
    "            sum += texture(uShadowMap, vec3(p.xy + vec2(dx, dy) * texel, p.z - uShadowParams.z));\n"    \
    "            taps += 1.0;\n"                                                                             \
    "        }\n"                                                                                            \
    "    }\n"                                                                                                \
    "    return sum / taps;\n"                                                                               \
    "}\n"                                                                                                    \
    "vec3 Lighting(vec3 worldPos, vec3 n, vec3 albedo, float smoothness, float receiveShadows, out float "   \
    "sunLit) {\n"                                                                                            \
    "    vec3 v = normalize(uCameraPos.xyz - worldPos);\n"                                                   \
    "    vec3 diffuse = mix(uAmbientGround.rgb, uAmbientSky.rgb, n.y * 0.5 + 0.5);\n"                        \
    "    vec3 specular = vec3(0.0);\n"                                                                       \
    "    float shininess = exp2(10.0 * smoothness + 1.0);\n"                                                 \
    "    float specScale = smoothness * smoothness;\n"                                                       \
    "    sunLit = 0.0;\n"                                                                                    \
    "    if (uSunDir.w > 0.5) {\n"                                                                           \
    "        vec3 l = uSunDir.xyz;\n"                                                                        \
    "        float ndl = max(dot(n, l), 0.0);\n"                                                             \
    "        float shadow = ndl > 0.0 ? mix(1.0, SunShadow(worldPos, n), receiveShadows * uSunColor.w) : "   \
    "1.0;\n"                                                                                                 \
    "        diffuse += uSunColor.rgb * (ndl * shadow);\n"                                                   \
    "        sunLit = shadow * step(0.0001, ndl);\n"                                                         \
    "        specular += uSunColor.rgb * (pow(max(dot(n, normalize(l + v)), 0.0), shininess) * specScale * " \
    "shadow * "                                                                                              \
    "step(0.0001, ndl));\n"                                                                                  \
    "    }\n"                                                                                                \
    "    int count = int(uLightCount.x + 0.5);\n"                                                            \
    "    for (int i = 0; i < 16; ++i) {\n"                                                                   \
    "        if (i >= count) break;\n"                                                                       \
    "        vec3 d = uLightPos[i].xyz - worldPos;\n"                                                        \
    "        float dist = length(d);\n"                                                                      \
    "        float range = uLightPos[i].w;\n"                                                                \
    "        if (dist >= range) continue;\n"                                                                 \
    "        vec3 l = d / max(dist, 0.0001);\n"                                                              \
    "        float x = dist / range;\n"                                                                      \
    "        float fall = clamp(1.0 - x * x * x * x, 0.0, 1.0);\n"                                           \
    "        float att = fall * fall / (1.0 + 25.0 * x * x);\n"                                              \
    "        if (uLightColor[i].w > 0.5) {\n"                                                                \
    "            float c = dot(-l, uLightDir[i].xyz);\n"                                                     \
    "            att *= smoothstep(uLightDir[i].w, uLightSpot[i].x, c);\n"                                   \
    "        }\n"                                                                                            \
    "        float ndl = max(dot(n, l), 0.0);\n"                                                             \
    "        diffuse += uLightColor[i].rgb * (ndl * att);\n"                                                 \
    "        specular += uLightColor[i].rgb * (pow(max(dot(n, normalize(l + v)), 0.0), shininess) * "        \
    "specScale * att * "                                                                                     \
    "step(0.0001, ndl));\n"                                                                                  \
    "    }\n"                                                                                                \
    "    return albedo * diffuse + specular;\n"                                                              \
    "}\n"

// ---- Programs ----

constexpr const char* kLitVertex = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME ZORVAN_GLSL_INSTANCES R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
flat out vec3 vEmission;
void main() {
    vec4 world = InstanceModel() * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = InstanceNormal() * aNormal;
    vUV = aUV;
    vEmission = InstanceEmission();
    gl_Position = uViewProj * world;
}
)";

// Order matters here: light, then coat, then emission, then fog, so the coat does not dim the
// emission but fog does. The coat's fresnel runs from 0.04 face on to 0.5 at grazing angles, then
// shrinks with n.y: full at 1, a quarter at 0, nothing from about -0.33 down. Additive surfaces
// fade to black instead of the fog colour, or each layer would add fog again. Opaque and cutout
// write alpha 1. The glow repeats the alpha because each output blends with its own.
constexpr const char* kLitFragment =
    ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME ZORVAN_GLSL_FOG ZORVAN_GLSL_SKY ZORVAN_GLSL_LIGHTING R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
flat in vec3 vEmission;
uniform vec4 uColor;
uniform vec4 uEmission;
uniform vec4 uMaterial;   // x smoothness, y cutoff, z 1 when textured, w mode (0 opaque 1 cutout 2 blend 3 add)
uniform vec4 uMainTexST;  // xy scale, zw offset
uniform vec4 uFlags;      // x receives shadows, y clear coat
uniform sampler2D uMainTex;
layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 glowColor;  // what blooms: the emission alone
void main() {
    vec4 base = uColor;
    vec3 emission = vEmission.r < 0.0 ? uEmission.rgb : vEmission;
    if (uMaterial.z > 0.5) base *= texture(uMainTex, vUV * uMainTexST.xy + uMainTexST.zw);
    if (uMaterial.w > 0.5 && uMaterial.w < 1.5 && base.a < uMaterial.y) discard;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float sunLit;
    vec3 c = Lighting(vWorldPos, n, base.rgb, uMaterial.x, uFlags.x, sunLit);
    if (uFlags.y > 0.0) {
        // A lacquer over the colour: the sky mirrored, strongest at grazing angles (at most half),
        // and a tight highlight of the sun.
        vec3 v = normalize(uCameraPos.xyz - vWorldPos);
        float fresnel = 0.04 + 0.46 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
        // Faces turned down or sideways see mostly the car and the road, not the sky.
        fresnel *= clamp(0.25 + 0.75 * n.y, 0.0, 1.0);
        vec3 coat = SkyColor(reflect(-v, n)) * fresnel;
        if (uSunDir.w > 0.5)
            coat += uSunColor.rgb * (pow(max(dot(n, normalize(uSunDir.xyz + v)), 0.0), 1200.0) * 3.0 * sunLit);
        c = c * (1.0 - uFlags.y * fresnel) + coat * uFlags.y;
    }
    c += emission;
    float visibility = FogVisibility(distance(vWorldPos, uCameraPos.xyz));
    if (uMaterial.w > 2.5) {
        fragColor = vec4(c * visibility, base.a);
    } else {
        fragColor = vec4(mix(uFogColor.rgb, c, visibility), uMaterial.w > 1.5 ? base.a : 1.0);
    }
    glowColor = vec4(emission * visibility, uMaterial.w > 1.5 ? base.a : 1.0);
}
)";

// Terrains take one matrix of their own instead of the Instances block, so they are not instanced.
// The normal passes through as it is, which holds while uModel moves the surface without turning
// or stretching it. The uv addresses the splat map; the layer textures are placed by the world
// position instead.
constexpr const char* kTerrainVertex = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vSplatUV;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = aNormal;
    vSplatUV = aUV;
    gl_Position = uViewProj * world;
}
)";

// Weights of layers beyond uLayerCount are dropped and the rest scaled to a sum of 1: with two
// layers, (0.3, 0.3, 0.2, 0.2) becomes (0.5, 0.5, 0, 0). A texel with next to no weight shows
// layer 0 in full, which also avoids a division by zero. Layers repeat by world x and z, so a tile
// value of 0.25 repeats every 4 metres whatever the terrain's size. Smoothness 0 cancels the
// specular term in Lighting, and the 1.0 after it makes terrain receive shadows.
constexpr const char* kTerrainFragment =
    ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME ZORVAN_GLSL_FOG ZORVAN_GLSL_LIGHTING R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vSplatUV;
uniform sampler2D uSplat;
uniform sampler2D uLayer0;
uniform sampler2D uLayer1;
uniform sampler2D uLayer2;
uniform sampler2D uLayer3;
uniform vec4 uLayerColor[4];
uniform vec4 uLayerTile[4];  // xy: repeats per metre; z: 1 when textured
uniform float uLayerCount;
layout(location = 0) out vec4 fragColor;
vec3 LayerColor(int i, sampler2D tex, vec2 xz) {
    vec3 c = uLayerColor[i].rgb;
    if (uLayerTile[i].z > 0.5) c *= texture(tex, xz * uLayerTile[i].xy).rgb;
    return c;
}
void main() {
    vec4 w = texture(uSplat, vSplatUV);
    if (uLayerCount < 3.5) w.a = 0.0;
    if (uLayerCount < 2.5) w.b = 0.0;
    if (uLayerCount < 1.5) w.g = 0.0;
    float sum = w.r + w.g + w.b + w.a;
    w = sum > 0.001 ? w / sum : vec4(1.0, 0.0, 0.0, 0.0);
    vec2 xz = vWorldPos.xz;
    vec3 albedo = vec3(0.0);
    if (w.r > 0.0) albedo += w.r * LayerColor(0, uLayer0, xz);
    if (w.g > 0.0) albedo += w.g * LayerColor(1, uLayer1, xz);
    if (w.b > 0.0) albedo += w.b * LayerColor(2, uLayer2, xz);
    if (w.a > 0.0) albedo += w.a * LayerColor(3, uLayer3, xz);
    float sunLit;
    vec3 c = Lighting(vWorldPos, normalize(vNormal), albedo, 0.0, 1.0, sunLit);
    fragColor = vec4(mix(uFogColor.rgb, c, FogVisibility(distance(vWorldPos, uCameraPos.xyz))), 1.0);
}
)";

// Uses the same Instances block as the lit shader, so the entries must have the same layout of
// seven vec4: base instance 100 with gl_InstanceID 5 reads from element 105 * 7 = 735.
// InstanceModel has already put the position in the world, so uLightModelViewProj is applied to
// world positions. Normal and uv are not declared, which lets a mesh's ordinary vertex array serve
// here too.
constexpr const char* kShadowVertex = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_INSTANCES R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uLightModelViewProj;
void main() {
    gl_Position = uLightModelViewProj * (InstanceModel() * vec4(aPosition, 1.0));
}
)";

// Empty because depth is written without any help from the shader; ES still requires a fragment
// stage to link a program. With no texture read and no discard, a cutout surface drawn with this
// program leaves the depth of its whole triangles, holes included.
constexpr const char* kShadowFragment = ZORVAN_GLSL_PRECISION R"(
void main() {
}
)";

// Vertex ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a triangle whose middle part covers
// the screen without a diagonal seam. It needs no attributes, just three vertices. Its depth is a
// fixed 0, in the middle of the range, so it must be drawn with the depth test and depth writes
// off or it would hide or block geometry.
constexpr const char* kSkyVertex = ZORVAN_GLSL_PRECISION R"(
out vec2 vNdc;
void main() {
    // One triangle over the whole viewport.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Each pixel is taken back to the far plane through the inverse matrix, and the line from the
// camera to that point is the view direction; the division by w is what undoes the perspective.
// Without fog FogVisibility returns 1 and the haze is 0. With full haze the sky below the horizon
// is pure fog colour, at dir.y 0.1 about 43 percent of it remains, and at 0.5 almost none. The
// sun's tight disc and wide halo are added afterwards, so fog does not dim them.
constexpr const char* kSkyFragment =
    ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME ZORVAN_GLSL_FOG ZORVAN_GLSL_SKY R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos.xyz);
    vec3 c = SkyColor(dir);
    // Beyond the ground drawn, the haze of fog at a great distance, thinning up the sky.
    float haze = 1.0 - FogVisibility(2000.0);
    c = mix(c, uFogColor.rgb, haze * (dir.y < 0.0 ? 1.0 : pow(1.0 - dir.y, 8.0)));
    if (uSunDir.w > 0.5) {
        float s = max(dot(dir, uSunDir.xyz), 0.0);
        c += uSunColor.rgb * (pow(s, 800.0) * 2.0 + pow(s, 12.0) * 0.15);
    }
    fragColor = vec4(c, 1.0);
}
)";

// Spreads a unit quad along the camera's right and up axes, so particles face the view without a
// matrix each. The size is a diameter while corners run from -1 to 1, hence the half: with size 2,
// corner (1, 0) lies 1 unit to the right of the centre. Centre and colour must advance once per
// instance, the corner once per vertex.
constexpr const char* kParticleVertex = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME R"(
layout(location = 0) in vec2 aCorner;      // -1..1
layout(location = 1) in vec4 aCenterSize;  // per particle: centre, diameter
layout(location = 2) in vec4 aColor;       // per particle: premultiplied colour
out vec2 vCorner;
out vec4 vColor;
out float vDistance;
void main() {
    vec3 world = aCenterSize.xyz + (uCameraRight.xyz * aCorner.x + uCameraUp.xyz * aCorner.y) * (aCenterSize.w * 0.5);
    vCorner = aCorner;
    vColor = aColor;
    vDistance = distance(world, uCameraPos.xyz);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

constexpr const char* kParticleFragment = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME ZORVAN_GLSL_FOG R"(
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
layout(location = 0) out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    // Full colour over the middle, fading out towards the rim.
    float m = 1.0 - smoothstep(0.45, 1.0, r2);
    vec4 c = vColor * m;
    float visibility = FogVisibility(vDistance);
    // Premultiplied: covering particles fade to fog, additive ones to nothing.
    c.rgb = c.rgb * visibility + uFogColor.rgb * (c.a * (1.0 - visibility));
    fragColor = c;
}
)";

// Trail vertices arrive in world space, so there is no model matrix and the view-projection is
// applied straight away. The fog distance is measured at the vertices and interpolated, so along a
// long segment it is an approximation. The uv passes through unscaled, since the repeat length is
// applied per pixel in the fragment shader.
constexpr const char* kTrailVertex = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
out float vDistance;
void main() {
    vUV = aUV;
    vColor = aColor;
    vDistance = distance(aPosition, uCameraPos.xyz);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// vUV.x is a length along the trail: at 6 metres with 2 metres per repeat the texture coordinate
// is 3, so the texture has to wrap in that direction. The max guards against a repeat length of
// zero. Colour here is not premultiplied, unlike the particles: fog changes the rgb and leaves the
// alpha alone, and blending has to multiply by the source alpha.
constexpr const char* kTrailFragment = ZORVAN_GLSL_PRECISION ZORVAN_GLSL_FRAME ZORVAN_GLSL_FOG R"(
in vec2 vUV;
in vec4 vColor;
in float vDistance;
uniform vec4 uColor;
uniform vec4 uTexturing;  // x 1 when textured; y metres per texture repeat along the trail
uniform sampler2D uMainTex;
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 c = vColor * uColor;
    if (uTexturing.x > 0.5) c *= texture(uMainTex, vec2(vUV.x / max(uTexturing.y, 0.0001), vUV.y));
    fragColor = vec4(mix(uFogColor.rgb, c.rgb, FogVisibility(vDistance)), c.a);
}
)";

// Maps pixels to clip space: on an 800 by 600 screen, (400, 150) becomes (0, -0.5). The y axis
// points up, so callers with coordinates from the top must flip them first. It does not use the
// Frame block, so the overlay does not depend on a camera, and uScreen must be set and nonzero in
// both parts.
constexpr const char* kOverlayVertex = ZORVAN_GLSL_PRECISION R"(
layout(location = 0) in vec2 aPosition;  // pixels from the bottom-left
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is sampled for every fragment, with no flag to turn it off as in the lit and trail
// shaders. Plain coloured shapes therefore need a white texture bound, which leaves the vertex
// colour unchanged. Alpha is the product of both, so fading the vertex alpha fades text and images
// alike.
constexpr const char* kOverlayFragment = ZORVAN_GLSL_PRECISION R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUV) * vColor;
}
)";

// The sky's triangle again, with a uv for reading a source image. The corners get (0, 0), (2, 0)
// and (0, 2), so the visible part runs from 0 to 1 over the viewport and the rest is clipped. The
// three bloom programs share it, and the viewport alone decides the size of the target they fill.
constexpr const char* kPostVertex = ZORVAN_GLSL_PRECISION R"(
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Four bilinear taps: a 4x4 box of the source per texel of a target a quarter its size.
constexpr const char* kBloomDownFragment = ZORVAN_GLSL_PRECISION R"(
in vec2 vUV;
uniform sampler2D uSource;
uniform vec2 uTexel;  // one source texel
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUV + vec2(-uTexel.x, -uTexel.y)).rgb + texture(uSource, vUV + vec2(uTexel.x, -uTexel.y)).rgb +
             texture(uSource, vUV + vec2(-uTexel.x, uTexel.y)).rgb + texture(uSource, vUV + uTexel).rgb;
    fragColor = vec4(c * 0.25, 1.0);
}
)";

// A 9-tap Gaussian along uStep in five bilinear taps.
constexpr const char* kBloomBlurFragment = ZORVAN_GLSL_PRECISION R"(
in vec2 vUV;
uniform sampler2D uSource;
uniform vec2 uStep;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 c = texture(uSource, vUV).rgb * 0.2270270;
    c += (texture(uSource, vUV + uStep * 1.3846154).rgb + texture(uSource, vUV - uStep * 1.3846154).rgb) * 0.3162162;
    c += (texture(uSource, vUV + uStep * 3.2307692).rgb + texture(uSource, vUV - uStep * 3.2307692).rgb) * 0.0702703;
    fragColor = vec4(c, 1.0);
}
)";

// The steps before this keep brightness: four taps times 0.25, and blur weights that add up to 1.
// uIntensity is thus the one place where the bloom's strength is set, and 0 adds nothing. The
// alpha of 0 leaves the target's alpha untouched when the result is added to it.
constexpr const char* kBloomAddFragment = ZORVAN_GLSL_PRECISION R"(
in vec2 vUV;
uniform sampler2D uSource;
uniform float uIntensity;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(texture(uSource, vUV).rgb * uIntensity, 0.0);
}
)";

#undef ZORVAN_GLSL_PRECISION
#undef ZORVAN_GLSL_FRAME
#undef ZORVAN_GLSL_FOG
#undef ZORVAN_GLSL_INSTANCES
#undef ZORVAN_GLSL_SKY
#undef ZORVAN_GLSL_LIGHTING

}  // namespace

// The table is built on the first call and lives until the program ends, so references and the
// texts behind them stay valid. A new program needs an entry here to be found. Entries hold bodies
// without a version line, which ShaderText adds.
const std::vector<ShaderSource>& ShaderSources() {
    static const std::vector<ShaderSource> sources = {
        {"lit", kLitVertex, kLitFragment},
        {"terrain", kTerrainVertex, kTerrainFragment},
        {"shadow", kShadowVertex, kShadowFragment},
        {"sky", kSkyVertex, kSkyFragment},
        {"particle", kParticleVertex, kParticleFragment},
        {"trail", kTrailVertex, kTrailFragment},
        {"overlay", kOverlayVertex, kOverlayFragment},
        {"bloom_down", kPostVertex, kBloomDownFragment},
        {"bloom_blur", kPostVertex, kBloomBlurFragment},
        {"bloom_add", kPostVertex, kBloomAddFragment},
    };
    return sources;
}

// Compares names exactly, one by one; with ten entries, looked up while programs are built, a map
// would gain nothing. The result refers into the static table, so callers may keep it.
const ShaderSource& FindShader(std::string_view name) {
    for (const ShaderSource& s : ShaderSources())
        if (s.name == name) return s;
    // The name is copied into a string because a string_view cannot be joined to a literal with +.
    ZORVAN_ASSERT(false, "no shader named " + std::string(name));
    // A reference must refer to something, so if the assertion lets execution go on, an unknown
    // name yields the first entry, "lit".
    return ShaderSources().front();
}

// GLSL wants the version line before anything else, which is why it is put on here and the bodies
// start with the precision lines. ES needs those lines, as it has no default float precision in
// fragment shaders, and desktop GLSL accepts them without effect, so one body serves both
// dialects. A dialect other than Core330 gets the ES line.
std::string ShaderText(std::string_view body, ShaderDialect dialect) {
    std::string text = dialect == ShaderDialect::Core330 ? "#version 330 core\n" : "#version 300 es\n";
    text += body;
    return text;
}

}  // namespace engine
