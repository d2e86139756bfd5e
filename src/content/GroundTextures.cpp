#include "content/GroundTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace content {

namespace {

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

float Hash01(int x, int y, std::uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) >> 8) / static_cast<float>(1u << 24);
}

int Wrap(int i, int period) {
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// Value noise of `period` cells across the unit square, smooth and repeating at its edges.
float Noise(float u, float v, int period, std::uint32_t seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return Hash01(Wrap(x0 + i, period), Wrap(y0 + j, period), seed); };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
    return a + (b - a) * sy;
}

// Octaves of Noise, 0..1, the first `period` cells across.
float Fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(u, v, period << o, seed + static_cast<std::uint32_t>(o)) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

// Distance to the nearest of one random point per cell (`period` cells across), wrapping, in
// cells; `which` gets that cell's hash (a stone's own colour).
float Cells(float u, float v, int period, std::uint32_t seed, float* which = nullptr) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    float best = 9;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            const int wx = Wrap(gx, period), wy = Wrap(gy, period);
            const float px = static_cast<float>(gx) + 0.15f + 0.7f * Hash01(wx, wy, seed);
            const float py = static_cast<float>(gy) + 0.15f + 0.7f * Hash01(wx, wy, seed + 1);
            const float d = std::hypot(px - x, py - y);
            if (d < best) {
                best = d;
                if (which) *which = Hash01(wx, wy, seed + 2);
            }
        }
    }
    return best;
}

host::Color Mix(const host::Color& a, const host::Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

host::Color Scale(const host::Color& c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f),
            c.a};
}

// A square image from a colour function of the pixel's centre in (u, v) and its integer place.
std::shared_ptr<host::Texture> Paint(
    const std::string& name, int size,
    const std::function<host::Color(float u, float v, int x, int y)>& colour) {
    auto t = std::make_shared<host::Texture>(size, size);
    t->name = name;
    const float inv = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            t->SetPixel(
                x, y,
                colour((static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv, x, y));
    t->MarkChanged();
    return t;
}

host::Color Asphalt(float u, float v, int x, int y) {
    const float broad = Fbm(u, v, 4, 3, 11);  // patches of older and newer surface
    const float wear = Fbm(u, v, 2, 2, 23);   // polished, darker where tyres run
    const float grain = Hash01(x, y, 5) - 0.5f;
    float k = 0.85f + 0.3f * broad - 0.22f * std::max(0.0f, wear - 0.55f) + 0.28f * grain;
    if (Hash01(x, y, 7) > 0.965f) k += 0.45f;         // a light stone of the aggregate
    if (Hash01(x / 2, y / 2, 9) > 0.985f) k -= 0.3f;  // a pit
    return Scale(host::Color(0.22f, 0.225f, 0.235f, 1), k);
}

// How much of worn white line paint is left, 0.5..1: thin in broad patches, a little in specks.
// Wear lives in colour, never in holes: holes in a cutout's alpha break up into stipple once
// mip-maps average them, at distance and at grazing angles.
float PaintLeft(float u, float v, int x, int y) {
    const float wear = Fbm(u, v, 4, 3, 31);
    const float thin = std::clamp((wear - 0.5f) / 0.3f, 0.0f, 1.0f);
    const float speck = Hash01(x, y, 33) > 0.93f ? 0.15f : 0.0f;
    return 1 - 0.35f * thin - speck;
}

host::Color WhitePaint(float u, float v) {
    const float k = 0.86f + 0.1f * Fbm(u, v, 16, 2, 35);
    return {k, k, k * 0.97f, 1};
}

// Worn white paint on its own, opaque: the asphalt's grey shows where it has worn thin.
host::Color LinePaint(float u, float v, int x, int y) {
    return Mix(host::Color(0.2f, 0.205f, 0.215f, 1), WhitePaint(u, v), PaintLeft(u, v, x, y));
}

host::Color AsphaltLanes(float u, float v, int x, int y) {
    // u across a 12 m road, v 12 m along it.
    const float m = u * 12;
    const bool edge = (m > 0.3f && m < 0.45f) || (m > 11.55f && m < 11.7f);
    const bool centre = std::abs(m - 6) < 0.075f && std::fmod(v * 12, 12.0f) < 4.0f;
    const host::Color road = Asphalt(u, v, x, y);
    if (!edge && !centre) return road;
    return Mix(road, WhitePaint(u * 4, v * 4), PaintLeft(u * 4, v * 4, x, y));
}

host::Color Kerb(float u, float v, int x, int y) {
    // Two blocks along u, red then white; v runs across the kerb, raised in the middle.
    const bool red = std::fmod(u * 2, 2.0f) < 1.0f;
    const float edge = std::min(std::fmod(u * 2, 1.0f), 1 - std::fmod(u * 2, 1.0f));
    const float crown = 0.8f + 0.2f * std::sin(v * 3.14159265f);
    float k = crown * (0.92f + 0.12f * (Hash01(x, y, 41) - 0.5f)) * (edge < 0.02f ? 0.6f : 1.0f);
    const host::Color base = red ? host::Color(0.75f, 0.1f, 0.08f, 1) : host::Color(0.92f, 0.92f, 0.9f, 1);
    return Scale(base, k * (0.9f + 0.15f * Fbm(u, v, 8, 2, 43)));
}

host::Color Grass(float u, float v, int x, int y) {
    const float clumps = Fbm(u, v, 6, 4, 51);
    const float blade = Hash01(x, y / 3, 53);  // short vertical streaks read as blades
    const host::Color dry(0.42f, 0.45f, 0.2f, 1), lush(0.16f, 0.38f, 0.1f, 1);
    host::Color c = Mix(lush, dry, clumps * 1.3f - 0.35f);
    return Scale(c, 0.8f + 0.4f * blade);
}

host::Color Gravel(float u, float v, int, int) {
    float tone = 0;
    const float d = Cells(u, v, 48, 61, &tone);
    const float shade = std::clamp(1.15f - d * 1.1f, 0.35f, 1.0f);  // each stone rounded, dark between
    const host::Color a(0.58f, 0.54f, 0.47f, 1), b(0.42f, 0.4f, 0.37f, 1);
    return Scale(Mix(a, b, tone), shade);
}

host::Color Sand(float u, float v, int x, int y) {
    const float ripple = std::sin((v * 24 + 1.5f * Fbm(u, v, 4, 2, 71)) * 6.2831853f);
    const float k = 0.92f + 0.05f * ripple + 0.1f * (Hash01(x, y, 73) - 0.5f) + 0.08f * Fbm(u, v, 8, 3, 75);
    return Scale(host::Color(0.78f, 0.69f, 0.5f, 1), k);
}

host::Color Concrete(float u, float v, int x, int y) {
    // Two slabs each way; a dark joint at every slab's edge.
    const float ju = std::abs(std::fmod(u * 2, 1.0f) - 0.5f), jv = std::abs(std::fmod(v * 2, 1.0f) - 0.5f);
    const bool joint = ju > 0.494f || jv > 0.494f;
    float k = 0.9f + 0.16f * Fbm(u, v, 6, 4, 81) + 0.08f * (Hash01(x, y, 83) - 0.5f);
    if (Hash01(x, y, 85) > 0.99f) k -= 0.25f;  // a pore
    if (joint) k *= 0.55f;
    return Scale(host::Color(0.62f, 0.61f, 0.58f, 1), k);
}

host::Color Chequer(float u, float v, int, int) {
    const bool dark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
    return dark ? host::Color(0.05f, 0.05f, 0.05f, 1) : host::Color(0.95f, 0.95f, 0.95f, 1);
}

}  // namespace

std::shared_ptr<host::Texture> MakeGroundTexture(std::string_view name) {
    const std::string n(name);
    if (name == "asphalt") return Paint(n, 512, Asphalt);
    if (name == "asphalt_lanes") return Paint(n, 512, AsphaltLanes);
    if (name == "paint") return Paint(n, 128, LinePaint);
    if (name == "kerb") return Paint(n, 256, Kerb);
    if (name == "grass") return Paint(n, 256, Grass);
    if (name == "gravel") return Paint(n, 256, Gravel);
    if (name == "sand") return Paint(n, 256, Sand);
    if (name == "concrete") return Paint(n, 256, Concrete);
    if (name == "chequer") {
        auto t = Paint(n, 64, Chequer);
        t->filter = host::Texture::Filter::Point;
        return t;
    }
    return nullptr;
}

}  // namespace content
