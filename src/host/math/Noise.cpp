#include "host/math/Noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace host {

namespace {
// Ken Perlin's reference permutation, so the pattern never depends on a seed or a library.
constexpr std::uint8_t Permutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int Hash(int i) {
    return Permutation[i & 255];
}

float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

float Lerp(float a, float b, float t) {
    return a + t * (b - a);
}

// Eight gradients: the four diagonals and the four axes, as tables rather than a switch (which
// mispredicts on every other call in a dent). A zero weight can only change the sign of a zero
// term, and the sign of zero never reaches the result.
constexpr float GradX[8] = {1, -1, 1, -1, 1, -1, 0, 0};
constexpr float GradY[8] = {1, 1, -1, -1, 0, 0, 1, -1};

float Grad(int hash, float x, float y) {
    return GradX[hash & 7] * x + GradY[hash & 7] * y;
}

// The lattice cell index modulo 256. An int holds any cell below 2^31 and wraps the same way; fmod,
// which is exact, keeps huge inputs from overflowing.
int Cell(float floored) {
    if (std::fabs(floored) < 1e9f) return static_cast<int>(floored) & 255;
    return static_cast<int>(std::fmod(floored, 256.0f)) & 255;
}
}  // namespace

float PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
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

}  // namespace host
