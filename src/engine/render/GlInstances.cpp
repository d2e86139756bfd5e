/*
 * Collects the matrices of many draws in one float array and uploads them together. After Init, a
 * pass calls Clear, then Start and a run of Add for each draw, then Upload once, and finally Bind
 * with the offsets Start returned. Those offsets hold until the next Clear.
 */
#include "engine/render/GlInstances.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

void NormalMatrix(const host::Matrix4x4& m, float out[9]) {
    const float a = m.m[0], b = m.m[4], c = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A flattened object has no inverse; the zero scale yields a zero matrix rather than
    // infinities.
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // (inverse)^T = cofactors / det; out[col * 3 + row] = cofactor(row, col).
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

void GlInstanceBuffer::Init() {
    ubo_ = GlBuffer::Make();
    GLint align = 16;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    // Counted in floats: a driver asking for 256 bytes gives 64.
    alignFloats_ = static_cast<std::size_t>(align > 16 ? align : 16) / sizeof(float);
    Clear();
}

void GlInstanceBuffer::Clear() {
    data_.clear();
    Add(host::Matrix4x4::Identity());
}

std::size_t GlInstanceBuffer::Start() {
    // Rounds up to the next boundary: after the identity's 28 floats, a step of 64 gives (28 + 63)
    // / 64 * 64 = 64, or byte 256. The gap is filled with zeros.
    const std::size_t aligned = (data_.size() + alignFloats_ - 1) / alignFloats_ * alignFloats_;
    data_.resize(aligned, 0.0f);
    return aligned * sizeof(float);
}

void GlInstanceBuffer::Add(const host::Matrix4x4& world, const host::Color* emission) {
    const std::size_t at = data_.size();
    data_.resize(at + FloatsPerInstance, 0.0f);
    float* p = &data_[at];
    std::memcpy(p, world.Data(), 16 * sizeof(float));
    float n[9];
    NormalMatrix(world, n);
    // Each normal column occupies four floats, leaving 19, 23 and 27 free for the emission.
    for (int col = 0; col < 3; ++col)
        std::memcpy(p + 16 + col * 4, n + col * 3, 3 * sizeof(float));
    // Red is held at zero or above so that a given colour cannot look like the -1 marker.
    p[19] = emission ? std::max(emission->r, 0.0f) : -1.0f;
    p[23] = emission ? emission->g : 0.0f;
    p[27] = emission ? emission->b : 0.0f;
}

void GlInstanceBuffer::Upload() {
    // Room for a whole block after the last start, so every bound range lies inside the buffer.
    const std::size_t bytes = data_.size() * sizeof(float) + BlockBytes;
    // Growing by an extra half keeps small increases from changing the size at each upload.
    if (bytes > capacity_) capacity_ = bytes + bytes / 2;
    glBindBuffer(GL_UNIFORM_BUFFER, ubo_.Id());
    // Orphaned each time, so the driver need not wait for draws still reading the last contents.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(data_.size() * sizeof(float)),
                    data_.data());
}

void GlInstanceBuffer::Bind(std::size_t offset) const {
    glBindBufferRange(GL_UNIFORM_BUFFER, 1, ubo_.Id(), static_cast<GLintptr>(offset),
                      static_cast<GLsizeiptr>(BlockBytes));
}

}  // namespace engine
