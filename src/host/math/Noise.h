#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace host {

// Inline: a dent samples it for every vertex it moves.
namespace noise_detail {
extern const std::uint8_t PerlinPermutation[256];
// Per lattice cell (x * 256 + y, both modulo 256): the gradient hashes (3 bits each) of its
// corners (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1), so four lanes look one value up each
// instead of six bytes in a chain.
extern const std::array<std::uint16_t, 256 * 256> PerlinCorners;

inline int Hash(int i) {
    return PerlinPermutation[i & 255];
}

inline float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

inline float Lerp(float a, float b, float t) {
    return a + t * (b - a);
}

// Eight gradients: the four diagonals and the four axes, as tables rather than a switch (which
// mispredicts on every other call in a dent). A zero weight can only change the sign of a zero
// term, and the sign of zero never reaches the result.
constexpr float GradX[8] = {1, -1, 1, -1, 1, -1, 0, 0};
constexpr float GradY[8] = {1, 1, -1, -1, 0, 0, 1, -1};

inline float Grad(int hash, float x, float y) {
    return GradX[hash & 7] * x + GradY[hash & 7] * y;
}

// std::floor is a library call without SSE4.1. Below 1e9 an int holds the value (above 2^23 every
// float is whole); only the sign of a zero differs, which never reaches the result.
inline float Floor(float x) {
    if (!(std::fabs(x) < 1e9f)) return std::floor(x);
    const float whole = static_cast<float>(static_cast<int>(x));
    return whole > x ? whole - 1 : whole;
}

// The lattice cell index modulo 256. An int holds any cell below 2^31 and wraps the same way; fmod,
// which is exact, keeps huge inputs from overflowing.
inline int Cell(float floored) {
    if (std::fabs(floored) < 1e9f) return static_cast<int>(floored) & 255;
    return static_cast<int>(std::fmod(floored, 256.0f)) & 255;
}
}  // namespace noise_detail

// Smooth 2-D gradient (Perlin) noise in [0, 1]. The same point always gives the same value on
// every run; it is 0.5 on the integer lattice and repeats every 256 units. Non-finite input gives
// 0.5.
inline float PerlinNoise(float x, float y) {
    using namespace noise_detail;
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const float fx = Floor(x);
    const float fy = Floor(y);
    const int X = Cell(fx);
    const int Y = Cell(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    const float u = Fade(dx);
    const float v = Fade(dy);

    const int a = Hash(X) + Y;
    const int b = Hash(X + 1) + Y;
    const float bottom = Lerp(Grad(Hash(a), dx, dy), Grad(Hash(b), dx - 1, dy), u);
    const float top = Lerp(Grad(Hash(a + 1), dx, dy - 1), Grad(Hash(b + 1), dx - 1, dy - 1), u);
    const float n = Lerp(bottom, top, v);
    return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

// Four points at once (GCC / Clang vector lanes), each exactly as PerlinNoise gives it: the same
// operations in the same order, lane by lane. A dent samples it for every vertex it moves.
inline void PerlinNoise4(const float* x, const float* y, float* out) {
    using namespace noise_detail;
    using F4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));
    F4 px, py;
    std::memcpy(&px, x, sizeof px);
    std::memcpy(&py, y, sizeof py);
    const I4 inRange = ((px < 1e9f) & (px > -1e9f)) & ((py < 1e9f) & (py > -1e9f));
    // Huge or not finite: the scalar path knows what to do.
    if ((inRange[0] & inRange[1] & inRange[2] & inRange[3]) == 0) {
        for (int i = 0; i < 4; ++i)
            out[i] = PerlinNoise(x[i], y[i]);
        return;
    }
    auto floor4 = [](F4 v) {
        const F4 whole = __builtin_convertvector(__builtin_convertvector(v, I4), F4);
        return whole > v ? whole - 1 : whole;
    };
    auto fade4 = [](F4 t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    auto lerp4 = [](F4 a, F4 b, F4 t) { return a + t * (b - a); };
    const F4 fx = floor4(px), fy = floor4(py);
    const I4 X = __builtin_convertvector(fx, I4) & 255;
    const I4 Y = __builtin_convertvector(fy, I4) & 255;
    const F4 dx = px - fx, dy = py - fy;
    const F4 u = fade4(dx), v = fade4(dy);
    // One lookup a lane, gathered into a vector from registers (written lane by lane into memory,
    // a vector read of them would wait for the stores).
    const I4 cell = X << 8 | Y;
    const I4 corners{
        PerlinCorners[static_cast<std::size_t>(cell[0])], PerlinCorners[static_cast<std::size_t>(cell[1])],
        PerlinCorners[static_cast<std::size_t>(cell[2])], PerlinCorners[static_cast<std::size_t>(cell[3])]};
    const I4 ha = corners & 7, hb = corners >> 3 & 7, ha1 = corners >> 6 & 7, hb1 = corners >> 9 & 7;
    // The tables' weights from the bits of the hash, in lanes: the same +-1 and +0.
    auto grad4 = [](I4 h, F4 gx, F4 gy) {
        const F4 one = F4{} + 1;
        const F4 odd = (h & 1) != 0 ? -one : one;
        const F4 wx = h < 6 ? odd : F4{};
        const F4 wy = h < 4 ? ((h & 2) != 0 ? -one : one) : (h < 6 ? F4{} : odd);
        return wx * gx + wy * gy;
    };
    const F4 bottom = lerp4(grad4(ha, dx, dy), grad4(hb, dx - 1, dy), u);
    const F4 top = lerp4(grad4(ha1, dx, dy - 1), grad4(hb1, dx - 1, dy - 1), u);
    const F4 n = 0.5f + 0.5f * lerp4(bottom, top, v);
    const F4 clamped = n < 0.0f ? F4{} : (1.0f < n ? F4{} + 1.0f : n);
    std::memcpy(out, &clamped, sizeof clamped);
}

}  // namespace host
