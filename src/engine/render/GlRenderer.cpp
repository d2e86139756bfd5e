#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "engine/render/EffectGeometry.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlProgram.h"
#include "engine/render/RevisionCache.h"
#include "host/core/Application.h"
#include "host/core/Screen.h"
#include "host/render/Material.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/RenderRegistry.h"
#include "host/render/Terrain.h"
#include "host/render/TrailRenderer.h"

namespace engine {

namespace {

using host::Color;
using host::Matrix4x4;
using host::Quaternion;
using host::Vector3;

// The "Frame" uniform block, std140: matrices and vec4s only, so C++ and GLSL agree on offsets.
struct GlFrameBlock {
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
static_assert(sizeof(GlFrameBlock) == (3 * 16 + 15 * 4 + 4 * MaxViewLights * 4) * sizeof(float));

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

struct GpuTexture {
    GLuint id = 0;
};

struct GpuTerrain {
    host::Ref<host::Terrain> terrain;
    std::uint64_t revision = 0;
    std::shared_ptr<host::Mesh> mesh = std::make_shared<host::Mesh>();
    std::shared_ptr<host::Texture> splat = std::make_shared<host::Texture>();
};

void Set4(float* dst, float x, float y, float z, float w) {
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
    dst[3] = w;
}
void Set4(float* dst, const Vector3& v, float w) {
    Set4(dst, v.x, v.y, v.z, w);
}
void SetRgb(float* dst, const Color& c, float scale, float w) {
    Set4(dst, c.r * scale, c.g * scale, c.b * scale, w);
}
void SetMatrix(float* dst, const Matrix4x4& m) {
    std::memcpy(dst, m.Data(), sizeof(float) * 16);
}

// Inverse transpose of the upper 3x3, for normals under non-uniform scale.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    const float a = m.m[0], b = m.m[4], c = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // (inverse)^T = cofactors / det; out is column-major: out[col * 3 + row] = cofactor(row, col).
    out[0] = A * s;
    out[1] = -(b * i - c * h) * s;
    out[2] = (b * f - c * e) * s;
    out[3] = B * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * f - c * d) * s;
    out[6] = C * s;
    out[7] = -(a * h - b * g) * s;
    out[8] = (a * e - b * d) * s;
}

void UploadMesh(GpuMesh& g, const host::Mesh& mesh) {
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const std::size_t n = mesh.vertices.size();
    const host::Mesh* source = &mesh;
    host::Mesh withNormals;
    if (mesh.normals.size() != n) {
        withNormals.vertices = mesh.vertices;
        withNormals.triangles = mesh.triangles;
        withNormals.RecalculateNormals();
        source = &withNormals;
    }
    std::vector<float> data(n * 8);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &data[i * 8];
        const Vector3& p = mesh.vertices[i];
        const Vector3& nn = source->normals[i];
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
        v[3] = nn.x;
        v[4] = nn.y;
        v[5] = nn.z;
        if (i < mesh.uv.size()) {
            v[6] = mesh.uv[i].x;
            v[7] = mesh.uv[i].y;
        } else {
            v[6] = v[7] = 0;
        }
    }
    // Out-of-range indices would read past the buffer on the GPU: they collapse onto vertex 0.
    std::vector<std::uint32_t> indices(mesh.triangles.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const int t = mesh.triangles[i];
        indices[i] = t >= 0 && static_cast<std::size_t>(t) < n ? static_cast<std::uint32_t>(t) : 0u;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 g.indexCount ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(indices.size());
}

void ReleaseMesh(GpuMesh& g) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    g = {};
}

void UploadTexture(GpuTexture& t, const host::Texture& tex) {
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool valid = tex.Width() > 0 && tex.Height() > 0 &&
                       tex.Pixels().size() ==
                           static_cast<std::size_t>(tex.Width()) * static_cast<std::size_t>(tex.Height()) * 4;
    static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, valid ? tex.Width() : 1, valid ? tex.Height() : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, valid ? tex.Pixels().data() : kWhite);
    const GLint wrap = tex.wrap == host::Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool point = tex.filter == host::Texture::Filter::Point;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    if (tex.mipmaps && valid) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR);
    }
}

void ReleaseTexture(GpuTexture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    t = {};
}

struct DrawItem {
    const RenderItem* item;
    const host::Material* material;
    host::SubMesh range;
    float distance;
};

}  // namespace

struct GlRenderer::Impl {
    host::Host& host;
    std::unique_ptr<GlContext> context;
    ShaderDialect dialect = ShaderDialect::Core330;
    bool closeRequested = false;

    GlProgram lit, terrain, shadow, sky, particle, trail, overlay;
    struct {
        GLint model, normal, color, emission, material, st, flags;
    } litLoc{};
    struct {
        GLint model, layerColor, layerTile, layerCount;
    } terrainLoc{};
    GLint shadowMvp = -1, trailColor = -1, trailTexturing = -1, overlayScreen = -1;

    GLuint frameUbo = 0, emptyVao = 0;
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int fbWidth = 0, fbHeight = 0;
    GLuint shadowFbo = 0, shadowTex = 0, dummyShadowTex = 0;
    int shadowSize = 0;
    GLuint particleVao = 0, particleQuad = 0, particleInstances = 0;
    GLuint trailVao = 0, trailVbo = 0, trailIbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    std::size_t overlayQuadCapacity = 0;
    GLuint whiteTexture = 0;

    RevisionCache<host::Mesh, GpuMesh> meshes;
    RevisionCache<const host::Texture, GpuTexture> textures;
    std::unordered_map<const host::Terrain*, GpuTerrain> terrains;
    host::Material defaultMaterial{Color(0.8f, 0.8f, 0.8f, 1)};

    GlFrameBlock block{};
    bool shadowActive = false;
    bool shadowSoft = false;
    Matrix4x4 shadowViewProj;
    float shadowWorldTexel = 0;

    std::vector<DrawItem> opaque, transparent;
    std::vector<ParticleInstance> particles;
    std::vector<RibbonVertex> ribbon;
    std::vector<std::uint32_t> ribbonIndices;

    explicit Impl(host::Host& h) : host(h) {}
    ~Impl();

    bool Init(std::string& error);
    void EnsureFramebuffer(int width, int height);
    void EnsureShadowMap(int size);
    GLuint Texture(const std::shared_ptr<const host::Texture>& texture);
    GpuMesh& Mesh(const std::shared_ptr<host::Mesh>& mesh) { return meshes.Get(mesh, UploadMesh); }

    void ShadowPass(const FrameInfo& f, const ViewInfo& v, RenderStats& stats);
    void FillBlock(const FrameInfo& f, const ViewInfo& v);
    void DrawView(const FrameInfo& f, const ViewInfo& v, RenderStats& stats);
    void DrawTerrains(const ViewInfo& v, RenderStats& stats, bool shadowPass);
    void DrawItems(const std::vector<DrawItem>& items, RenderStats& stats);
    void DrawTrails(const ViewInfo& v, RenderStats& stats);
    void DrawParticles(const ViewInfo& v, RenderStats& stats);
    void DrawOverlay(const Batch2D& batch, RenderStats& stats);
    void ApplyMaterial(const host::Material& m, const host::MeshRenderer* r);
};

GlRenderer::Impl::~Impl() {
    if (!context) return;
    context->MakeCurrent();
    meshes.Clear(ReleaseMesh);
    textures.Clear(ReleaseTexture);
    const GLuint buffers[] = {frameUbo, particleQuad, particleInstances, trailVbo,
                              trailIbo, overlayVbo,   overlayIbo};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const GLuint vaos[] = {emptyVao, particleVao, trailVao, overlayVao};
    for (GLuint a : vaos)
        if (a) glDeleteVertexArrays(1, &a);
    const GLuint texs[] = {shadowTex, dummyShadowTex, whiteTexture};
    for (GLuint t : texs)
        if (t) glDeleteTextures(1, &t);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (colorRb) glDeleteRenderbuffers(1, &colorRb);
    if (depthRb) glDeleteRenderbuffers(1, &depthRb);
}

bool GlRenderer::Impl::Init(std::string& error) {
    struct Build {
        GlProgram& program;
        const char* name;
    };
    for (Build b : {Build{lit, "lit"}, Build{terrain, "terrain"}, Build{shadow, "shadow"}, Build{sky, "sky"},
                    Build{particle, "particle"}, Build{trail, "trail"}, Build{overlay, "overlay"}})
        if (!b.program.Build(FindShader(b.name), dialect, error)) return false;

    litLoc = {lit.Uniform("uModel"),    lit.Uniform("uNormalMatrix"), lit.Uniform("uColor"),
              lit.Uniform("uEmission"), lit.Uniform("uMaterial"),     lit.Uniform("uMainTexST"),
              lit.Uniform("uFlags")};
    lit.Sampler("uMainTex", 0);
    lit.Sampler("uShadowMap", 1);
    terrainLoc = {terrain.Uniform("uModel"), terrain.Uniform("uLayerColor"), terrain.Uniform("uLayerTile"),
                  terrain.Uniform("uLayerCount")};
    terrain.Sampler("uShadowMap", 1);
    terrain.Sampler("uSplat", 2);
    terrain.Sampler("uLayer0", 3);
    terrain.Sampler("uLayer1", 4);
    terrain.Sampler("uLayer2", 5);
    terrain.Sampler("uLayer3", 6);
    shadowMvp = shadow.Uniform("uLightModelViewProj");
    trailColor = trail.Uniform("uColor");
    trailTexturing = trail.Uniform("uTexturing");
    trail.Sampler("uMainTex", 0);
    overlayScreen = overlay.Uniform("uScreen");
    overlay.Sampler("uTexture", 0);

    glGenBuffers(1, &frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(GlFrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glGenVertexArrays(1, &emptyVao);

    static constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kWhite);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // A shadow sampler always has a depth texture to point at, lit or not.
    auto makeDepth = [](GLuint& tex, int size) {
        if (!tex) glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    };
    makeDepth(dummyShadowTex, 1);
    glGenFramebuffers(1, &shadowFbo);

    // Particles: one corner strip, one instance per particle.
    static constexpr float kCorners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glGenBuffers(1, &particleQuad);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleInstances);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<const void*>(offsetof(ParticleInstance, r)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &trailVao);
    glBindVertexArray(trailVao);
    glGenBuffers(1, &trailVbo);
    glGenBuffers(1, &trailIbo);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, trailIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, color)));

    glGenVertexArrays(1, &overlayVao);
    glBindVertexArray(overlayVao);
    glGenBuffers(1, &overlayVbo);
    glGenBuffers(1, &overlayIbo);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<const void*>(offsetof(Vertex2D, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<const void*>(offsetof(Vertex2D, r)));
    glBindVertexArray(0);

    // Front faces wind clockwise in the game's left-handed frame, and still do on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(status) + " while setting up";
        return false;
    }
    return true;
}

void GlRenderer::Impl::EnsureFramebuffer(int width, int height) {
    if (fbo && width == fbWidth && height == fbHeight) return;
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colorRb);
        glGenRenderbuffers(1, &depthRb);
    }
    fbWidth = width;
    fbHeight = height;
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
}

void GlRenderer::Impl::EnsureShadowMap(int size) {
    if (shadowTex && size == shadowSize) return;
    shadowSize = size;
    if (!shadowTex) glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

GLuint GlRenderer::Impl::Texture(const std::shared_ptr<const host::Texture>& texture) {
    if (!texture) return whiteTexture;
    return textures.Get(texture, UploadTexture).id;
}

void GlRenderer::Impl::ApplyMaterial(const host::Material& m, const host::MeshRenderer* r) {
    const Color c = r ? r->EffectiveColor(m, "_Color") : m.Color;
    const Color e = r ? r->EffectiveColor(m, "_EmissionColor") : m.EmissionColor;
    const float smoothness = r ? r->EffectiveFloat(m, "_Glossiness") : m.Smoothness;
    const float cutoff = r ? r->EffectiveFloat(m, "_Cutoff") : m.Cutoff;
    const std::shared_ptr<host::Texture> tex = m.GetTexture(host);
    glUniform4f(litLoc.color, c.r, c.g, c.b, c.a);
    glUniform4f(litLoc.emission, e.r, e.g, e.b, 0);
    glUniform4f(litLoc.material, host::Mathf::Clamp01(smoothness), cutoff, tex ? 1.0f : 0.0f,
                static_cast<float>(m.Mode));
    glUniform4f(litLoc.st, m.TextureScale.x, m.TextureScale.y, m.TextureOffset.x, m.TextureOffset.y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, Texture(tex));
    if (m.DoubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void GlRenderer::Impl::ShadowPass(const FrameInfo& f, const ViewInfo& v, RenderStats& stats) {
    shadowActive = false;
    const host::QualityLevel& q = f.quality;
    if (!f.hasSun || f.sun.light->Shadows == host::LightShadows::None ||
        q.Shadows == host::ShadowQuality::Disable || q.ShadowDistance <= 0 ||
        f.sun.light->ShadowStrength <= 0)
        return;
    const host::Camera& cam = *v.camera;
    const float zNear = host::Mathf::Max(cam.NearClipPlane, 0.01f);
    const float zFar = host::Mathf::Max(host::Mathf::Min(cam.FarClipPlane, q.ShadowDistance), zNear + 0.1f);
    const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
    const Vector3 fwd = v.rotation * Vector3::Forward(), right = v.rotation * Vector3::Right(),
                  up = v.rotation * Vector3::Up();
    // The sphere around the part of the view that gets shadows: stable as the camera turns.
    Vector3 corners[8];
    int k = 0;
    for (float d : {zNear, zFar}) {
        const float h = cam.Orthographic ? cam.OrthographicSize
                                         : d * std::tan(cam.FieldOfView * host::Mathf::Deg2Rad * 0.5f);
        const float w = h * aspect;
        const Vector3 c = v.position + fwd * d;
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = c + right * (w * sx) + up * (h * sy);
    }
    Vector3 center;
    for (const Vector3& c : corners)
        center += c;
    center /= 8.0f;
    float radius = 0;
    for (const Vector3& c : corners)
        radius = host::Mathf::Max(radius, host::Distance(c, center));
    radius = std::ceil(radius * 4.0f) / 4.0f;

    const int size = std::clamp(q.ShadowResolution, 256, 4096);
    EnsureShadowMap(size);
    const Vector3 dir = f.sun.direction == Vector3::Zero() ? Vector3::Down() : f.sun.direction;
    const Quaternion rot =
        Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // Whole texels only, so shadow edges do not crawl when the camera moves.
    const float texel = 2 * radius / static_cast<float>(size);
    Vector3 lc = Inverse(rot) * center;
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    center = rot * lc;
    const float back = 200;  // m towards the sun: casters outside the view still shade it
    const Vector3 eye = center - dir * (radius + back);
    shadowViewProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.1f, 2 * radius + back) *
                     Matrix4x4::View(eye, rot);
    shadowWorldTexel = texel;
    shadowSoft = f.sun.light->Shadows == host::LightShadows::Soft && q.Shadows == host::ShadowQuality::All;
    const Frustum frustum = Frustum::FromMatrix(shadowViewProj);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow.Use();
    for (const RenderItem& item : f.items) {
        const host::MeshRenderer& r = *item.renderer;
        if (!r.CastShadows || (v.camera->CullingMask & (1 << item.layer)) == 0 ||
            !frustum.Intersects(item.bounds))
            continue;
        bool solid = false;
        for (int s = 0; s < r.SubMeshCount(); ++s) {
            const host::Material* m = r.MaterialFor(s);
            if (!m || !m->IsTransparent()) solid = true;
        }
        if (!solid) continue;
        GpuMesh& g = Mesh(item.mesh);
        const Matrix4x4 mvp = shadowViewProj * item.world;
        glUniformMatrix4fv(shadowMvp, 1, GL_FALSE, mvp.Data());
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.shadowCasters;
    }
    DrawTerrains(v, stats, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    shadowActive = true;
}

void GlRenderer::Impl::FillBlock(const FrameInfo& f, const ViewInfo& v) {
    GlFrameBlock& b = block;
    SetMatrix(b.viewProj, v.viewProjection);
    SetMatrix(b.invViewProj, v.viewProjection.Inverse());
    Matrix4x4 bias = Matrix4x4::Identity();
    bias(0, 0) = bias(1, 1) = bias(2, 2) = 0.5f;
    bias(0, 3) = bias(1, 3) = bias(2, 3) = 0.5f;
    SetMatrix(b.shadowMatrix, bias * shadowViewProj);
    Set4(b.cameraPos, v.position, 1);
    Set4(b.cameraRight, v.rotation * Vector3::Right(), 0);
    Set4(b.cameraUp, v.rotation * Vector3::Up(), 0);
    if (f.hasSun) {
        const host::Light& sun = *f.sun.light;
        Set4(b.sunDir, -f.sun.direction, 1);
        SetRgb(b.sunColor, sun.Color, sun.Intensity,
               shadowActive ? host::Mathf::Clamp01(sun.ShadowStrength) : 0);
    } else {
        Set4(b.sunDir, 0, 1, 0, 0);
        Set4(b.sunColor, 0, 0, 0, 0);
    }
    Set4(b.shadowParams, shadowActive ? 1.0f : 0.0f,
         shadowSize > 0 ? 1.0f / static_cast<float>(shadowSize) : 0.0f, 0.0006f, shadowSoft ? 1.0f : 0.0f);
    Set4(b.shadowOffset, shadowWorldTexel * 1.5f, 0, 0, 0);
    const host::RenderEnvironment& env = f.environment;
    SetRgb(b.ambientSky, env.AmbientSkyColor, env.AmbientIntensity, 0);
    SetRgb(b.ambientGround, env.AmbientGroundColor, env.AmbientIntensity, 0);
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
    for (std::size_t i = 0; i < v.lights.size(); ++i) {
        const LightItem& li = v.lights[i];
        const host::Light& l = *li.light;
        const bool spot = l.Type == host::LightType::Spot;
        const float outer = host::Mathf::Clamp(l.SpotAngle, 1.0f, 179.0f) * 0.5f * host::Mathf::Deg2Rad;
        Set4(b.lightPos[i], li.position, l.Range);
        SetRgb(b.lightColor[i], l.Color, l.Intensity, spot ? 1.0f : 0.0f);
        Set4(b.lightDir[i], li.direction, std::cos(outer));
        Set4(b.lightSpot[i], std::cos(outer * 0.75f), 0, 0, 0);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(GlFrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(GlFrameBlock), &b);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo);
}

void GlRenderer::Impl::DrawTerrains(const ViewInfo& v, RenderStats& stats, bool shadowPass) {
    auto& registry = host.Statics<host::RenderRegistry>();
    const Frustum frustum = shadowPass ? Frustum::FromMatrix(shadowViewProj) : v.frustum;
    for (host::Terrain* t : registry.terrains.Items()) {
        if (shadowPass && !t->CastShadows) continue;
        if ((v.camera->CullingMask & (1 << t->GetNode().Layer())) == 0) continue;
        if (!frustum.Intersects(t->WorldBounds())) continue;
        GpuTerrain& gt = terrains[t];
        if (!gt.terrain || gt.revision != t->Revision()) {
            gt.terrain = t;
            gt.revision = t->Revision();
            BuildTerrainMesh(*t, *gt.mesh);
            BuildSplatTexture(*t, *gt.splat);
        }
        GpuMesh& g = Mesh(gt.mesh);
        const Matrix4x4 model = Matrix4x4::Translate(t->GetNode().Position());
        if (shadowPass) {
            const Matrix4x4 mvp = shadowViewProj * model;
            glUniformMatrix4fv(shadowMvp, 1, GL_FALSE, mvp.Data());
        } else {
            terrain.Use();
            glUniformMatrix4fv(terrainLoc.model, 1, GL_FALSE, model.Data());
            float colors[16] = {}, tiles[16] = {};
            const int layers = std::min(t->AlphamapLayers(), 4);
            for (int i = 0; i < 4; ++i) {
                GLuint tex = whiteTexture;
                if (i < layers) {
                    const host::TerrainLayer& layer = t->Layers[static_cast<std::size_t>(i)];
                    SetRgb(&colors[i * 4], layer.Color, 1, 1);
                    const std::shared_ptr<host::Texture> lt =
                        layer.Texture.Empty() ? nullptr : layer.Texture.Shared(host);
                    tex = Texture(lt);
                    Set4(&tiles[i * 4], layer.TileSize.x > 0 ? 1.0f / layer.TileSize.x : 0.0f,
                         layer.TileSize.y > 0 ? 1.0f / layer.TileSize.y : 0.0f, lt ? 1.0f : 0.0f, 0);
                }
                glActiveTexture(GL_TEXTURE3 + static_cast<GLenum>(i));
                glBindTexture(GL_TEXTURE_2D, tex);
            }
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, Texture(gt.splat));
            glActiveTexture(GL_TEXTURE0);
            glUniform4fv(terrainLoc.layerColor, 4, colors);
            glUniform4fv(terrainLoc.layerTile, 4, tiles);
            glUniform1f(terrainLoc.layerCount, static_cast<float>(layers));
            glEnable(GL_CULL_FACE);
        }
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    if (host.GetTime().FrameCount() % 64 == 0)
        std::erase_if(terrains, [](const auto& e) { return !e.second.terrain; });
}

void GlRenderer::Impl::DrawItems(const std::vector<DrawItem>& items, RenderStats& stats) {
    lit.Use();
    const host::Material* lastMaterial = nullptr;
    const host::MeshRenderer* lastRenderer = nullptr;
    int lastReceive = -1;
    for (const DrawItem& d : items) {
        const host::MeshRenderer* r = d.item->renderer;
        // A property block makes the same material look different per renderer.
        const bool blockChanged = r != lastRenderer && (r->HasPropertyBlock() ||
                                                        (lastRenderer && lastRenderer->HasPropertyBlock()));
        if (d.material != lastMaterial || blockChanged) {
            ApplyMaterial(*d.material, r);
            lastMaterial = d.material;
        }
        lastRenderer = r;
        if (const int receive = r->ReceiveShadows ? 1 : 0; receive != lastReceive) {
            glUniform4f(litLoc.flags, static_cast<float>(receive), 0, 0, 0);
            lastReceive = receive;
        }
        if (d.material->Mode == host::RenderMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else if (d.material->Mode == host::RenderMode::Transparent)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        float normal[9];
        NormalMatrix(d.item->world, normal);
        glUniformMatrix4fv(litLoc.model, 1, GL_FALSE, d.item->world.Data());
        glUniformMatrix3fv(litLoc.normal, 1, GL_FALSE, normal);
        GpuMesh& g = Mesh(d.item->mesh);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, d.range.IndexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::size_t>(d.range.IndexStart) *
                                                     sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
}

void GlRenderer::Impl::DrawTrails(const ViewInfo& v, RenderStats& stats) {
    auto& registry = host.Statics<host::RenderRegistry>();
    struct Range {
        const host::TrailRenderer* trail;
        std::uint32_t first, count;
    };
    std::vector<Range> ranges;
    ribbon.clear();
    ribbonIndices.clear();
    for (const host::TrailRenderer* t : registry.trails.Items()) {
        if ((v.camera->CullingMask & (1 << t->GetNode().Layer())) == 0) continue;
        const auto first = static_cast<std::uint32_t>(ribbonIndices.size());
        AppendTrailRibbon(*t, v.position, ribbon, ribbonIndices);
        const auto count = static_cast<std::uint32_t>(ribbonIndices.size()) - first;
        if (count) ranges.push_back({t, first, count});
    }
    stats.trailVertices += static_cast<int>(ribbon.size());
    if (ranges.empty()) return;
    glBindVertexArray(trailVao);
    glBindBuffer(GL_ARRAY_BUFFER, trailVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ribbon.size() * sizeof(RibbonVertex)),
                 ribbon.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(ribbonIndices.size() * sizeof(std::uint32_t)), ribbonIndices.data(),
                 GL_STREAM_DRAW);
    trail.Use();
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    for (const Range& r : ranges) {
        const std::shared_ptr<host::Material> m = r.trail->SharedMaterial();
        const Color c = m ? m->Color : Color::White();
        const std::shared_ptr<host::Texture> tex = m ? m->GetTexture(host) : nullptr;
        glUniform4f(trailColor, c.r, c.g, c.b, c.a);
        const float repeat = m && m->TextureScale.x != 0 ? 1.0f / m->TextureScale.x : 1.0f;
        glUniform4f(trailTexturing, tex ? 1.0f : 0.0f, repeat, 0, 0);
        glBindTexture(GL_TEXTURE_2D, Texture(tex));
        if (m && m->Mode == host::RenderMode::Additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(r.first) * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
}

void GlRenderer::Impl::DrawParticles(const ViewInfo& v, RenderStats& stats) {
    auto& registry = host.Statics<host::RenderRegistry>();
    particles.clear();
    for (const host::ParticleEmitter* e : registry.emitters.Items())
        if ((v.camera->CullingMask & (1 << e->GetNode().Layer())) != 0) AppendParticles(*e, particles);
    stats.particles += static_cast<int>(particles.size());
    if (particles.empty()) return;
    SortParticles(particles, v.position);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)),
                 particles.data(), GL_STREAM_DRAW);
    particle.Use();
    glDisable(GL_CULL_FACE);
    // Premultiplied colour: covering and additive particles share this one draw.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
    ++stats.drawCalls;
}

void GlRenderer::Impl::DrawView(const FrameInfo& f, const ViewInfo& v, RenderStats& stats) {
    ShadowPass(f, v, stats);
    FillBlock(f, v);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(v.x, v.y, v.width, v.height);
    glScissor(v.x, v.y, v.width, v.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    const host::Camera& cam = *v.camera;
    switch (cam.ClearFlags) {
        case host::CameraClearFlags::Skybox:
        case host::CameraClearFlags::SolidColor: {
            const Color bg = cam.ClearFlags == host::CameraClearFlags::Skybox ? f.environment.HorizonColor
                                                                              : cam.BackgroundColor;
            glClearColor(bg.r, bg.g, bg.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case host::CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case host::CameraClearFlags::Nothing:
            break;
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowActive ? shadowTex : dummyShadowTex);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_BLEND);

    if (cam.ClearFlags == host::CameraClearFlags::Skybox) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        sky.Use();
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_DEPTH_TEST);

    // Opaque and cutout: grouped by material, then mesh, for fewer state changes.
    opaque.clear();
    transparent.clear();
    for (std::uint32_t index : v.visible) {
        const RenderItem& item = f.items[index];
        const host::MeshRenderer& r = *item.renderer;
        const float dist = (item.bounds.center - v.position).SqrMagnitude();
        for (int s = 0; s < r.SubMeshCount(); ++s) {
            const host::SubMesh range = r.SubMeshRange(*item.mesh, s);
            if (range.IndexCount <= 0) continue;
            const host::Material* m = r.MaterialFor(s);
            if (!m) m = &defaultMaterial;
            (m->IsTransparent() ? transparent : opaque).push_back({&item, m, range, dist});
        }
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material != b.material) return std::less<>()(a.material, b.material);
        return std::less<>()(a.item->mesh.get(), b.item->mesh.get());
    });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });

    DrawTerrains(v, stats, false);
    DrawItems(opaque, stats);

    // Blended passes: depth is tested, not written.
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawItems(transparent, stats);
    DrawTrails(v, stats);
    DrawParticles(v, stats);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GlRenderer::Impl::DrawOverlay(const Batch2D& batch, RenderStats& stats) {
    const std::size_t quads = batch.QuadCount();
    if (quads == 0) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.Vertices().size() * sizeof(Vertex2D)),
                 batch.Vertices().data(), GL_STREAM_DRAW);
    if (quads > overlayQuadCapacity) {
        overlayQuadCapacity = std::max(quads, overlayQuadCapacity * 2);
        std::vector<std::uint32_t> idx(overlayQuadCapacity * 6);
        for (std::size_t q = 0; q < overlayQuadCapacity; ++q) {
            const auto b = static_cast<std::uint32_t>(q * 4);
            const std::uint32_t six[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
            std::copy(six, six + 6, idx.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
    }
    overlay.Use();
    glUniform2f(overlayScreen, static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    glActiveTexture(GL_TEXTURE0);
    for (const Batch2D::Command& c : batch.Commands()) {
        if (c.quadCount == 0) continue;
        if (c.clipped) {
            glEnable(GL_SCISSOR_TEST);
            const int x0 = static_cast<int>(std::floor(c.clip.x)),
                      y0 = static_cast<int>(std::floor(c.clip.y));
            const int x1 = static_cast<int>(std::ceil(c.clip.XMax())),
                      y1 = static_cast<int>(std::ceil(c.clip.YMax()));
            glScissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, Texture(c.texture));
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(c.quadCount * 6), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<std::size_t>(c.firstQuad) * 6 * sizeof(std::uint32_t)));
        ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// ---- GlRenderer ----

GlRenderer::GlRenderer(host::Host& host) : Renderer(host), impl_(std::make_unique<Impl>(host)) {}

GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(host::Host& host, const RenderOptions& options,
                                               std::string& error, bool openGlEs) {
    GlContextOptions co;
    co.width = std::max(options.width, 1);
    co.height = std::max(options.height, 1);
    co.window = options.window;
    co.es = openGlEs;
    co.title = options.title;
    std::unique_ptr<GlRenderer> r(new GlRenderer(host));
    r->impl_->context = GlContext::Create(co, error);
    if (!r->impl_->context) return nullptr;
    r->impl_->dialect = openGlEs ? ShaderDialect::Es300 : ShaderDialect::Core330;
    if (!r->impl_->Init(error)) return nullptr;
    host::Screen& screen = host.Statics<host::Screen>();
    if (options.window) {
        int w = 0, h = 0;
        r->impl_->context->DrawableSize(w, h);
        screen.SetSize(w, h);
        screen.SetDpi(r->impl_->context->Dpi());
    } else {
        screen.SetSize(co.width, co.height);
    }
    return r;
}

void GlRenderer::Finish() {
    impl_->context->MakeCurrent();
    glFinish();
}

bool GlRenderer::UsesEs() const {
    return impl_->dialect == ShaderDialect::Es300;
}

GlContext& GlRenderer::Context() {
    return *impl_->context;
}

bool GlRenderer::CloseRequested() const {
    return impl_->closeRequested;
}

void GlRenderer::Render() {
    Impl& g = *impl_;
    g.context->MakeCurrent();
    host::Screen& screen = host_.Statics<host::Screen>();
    if (g.context->Windowed()) {
        g.closeRequested = g.closeRequested || g.context->PollClose();
        int w = 0, h = 0;
        g.context->DrawableSize(w, h);
        screen.SetSize(w, h);
        // Uncapped runs follow the display's refresh; a frame-rate cap paces the loop itself.
        g.context->SetSwapInterval(host_.Statics<host::Application>().TargetFrameRate() > 0 ? 0 : 1);
    }
    g.context->KeepAwake(screen.GetSleepTimeout() == host::SleepTimeout::NeverSleep);
    const int width = screen.Width(), height = screen.Height();
    g.EnsureFramebuffer(width, height);

    const std::uint64_t meshUploads = stats_.meshUploads, textureUploads = stats_.textureUploads;
    stats_ = {};
    stats_.meshUploads = meshUploads;
    stats_.textureUploads = textureUploads;

    const FrameInfo& frame = collector_.Collect(host_, width, height);
    stats_.views = static_cast<int>(frame.views.size());

    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const ViewInfo& v : frame.views) {
        stats_.visibleRenderers += static_cast<int>(v.visible.size());
        stats_.lights += static_cast<int>(v.lights.size());
        g.DrawView(frame, v, stats_);
    }

    RunOverlay(width, height);
    g.DrawOverlay(batch_, stats_);

    if (g.context->Windowed()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        g.context->Swap();
    }
    glBindVertexArray(0);
    stats_.meshUploads = g.meshes.Uploads();
    stats_.textureUploads = g.textures.Uploads();
    if (host_.GetTime().FrameCount() % 64 == 0) {
        g.meshes.Sweep(ReleaseMesh);
        g.textures.Sweep(ReleaseTexture);
    }
    if (const GLenum e = glGetError(); e != GL_NO_ERROR)
        host_.GetLog().ErrorOnce("gl-error", "OpenGL error 0x{0:x} while drawing a frame",
                                 static_cast<unsigned>(e));
}

bool GlRenderer::ReadPixels(Image& out) {
    Impl& g = *impl_;
    out = {};
    if (!g.fbo || g.fbWidth <= 0 || g.fbHeight <= 0) return false;
    g.context->MakeCurrent();
    out.width = g.fbWidth;
    out.height = g.fbHeight;
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    return glGetError() == GL_NO_ERROR;
}

std::vector<std::string> CheckShaders(ShaderDialect dialect) {
    std::vector<std::string> errors;
    for (const ShaderSource& s : ShaderSources()) {
        GlProgram p;
        std::string error;
        if (!p.Build(s, dialect, error)) errors.push_back(error);
    }
    return errors;
}

}  // namespace engine
