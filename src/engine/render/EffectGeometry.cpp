/*
 * Turns trails, particles and terrain into plain vertex, instance, mesh and texture data. The
 * trail and particle functions append to the caller's buffers, so several emitters can share one;
 * SortParticles() then orders the gathered instances for a camera position. The terrain functions
 * instead replace the content of their output and mark it changed once it is filled.
 */
#include "engine/render/EffectGeometry.h"

#include <algorithm>
#include <cmath>

#include "host/core/Node.h"
#include "host/math/Mathf.h"

namespace engine {

using host::Vector3;

void AppendTrailRibbon(const host::TrailRenderer& trail, const Vector3& cameraPosition,
                       std::vector<RibbonVertex>& vertices, std::vector<std::uint32_t>& indices) {
    std::vector<host::TrailPoint> pts;
    trail.RibbonPoints(pts);
    // A ribbon needs two points; with fewer the buffers stay as they are.
    if (pts.size() < 2) return;
    // Newest first, so u grows away from the head.
    std::reverse(pts.begin(), pts.end());
    // The buffers may already hold other trails, so the indices are offset by the vertices present
    // at the start.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    Vector3 lastSide = Vector3::Right();
    float u = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vector3& p = pts[i].position;
        // Tangent from the neighbours on the same strip.
        const bool joinedNext = i + 1 < pts.size() && !pts[i].breakBefore;
        const bool joinedPrev = i > 0 && !pts[i - 1].breakBefore;
        // At the end of a strip the missing neighbour is replaced by the point itself, leaving a
        // one-sided tangent.
        const Vector3 next = joinedNext ? pts[i + 1].position : p;
        const Vector3 prev = joinedPrev ? pts[i - 1].position : p;
        Vector3 tangent = (next - prev).Normalized();
        Vector3 side;
        if (trail.Alignment == host::TrailAlignment::View)
            side = host::Cross(tangent, cameraPosition - p).Normalized();
        else
            side = host::Cross(pts[i].normal, tangent).Normalized();
        // A zero side, as when the tangent points straight at the camera, would collapse the
        // ribbon, so the last direction is kept.
        if (side == Vector3::Zero()) side = lastSide;
        lastSide = side;
        // u is the length covered so far and does not grow across a break.
        if (i > 0 && joinedPrev) u += host::Distance(p, pts[i - 1].position);
        const float age = trail.AgeOf(pts[i].time);
        const float half = trail.WidthAt(age) * 0.5f;
        const host::Color c = trail.ColorAt(age);
        vertices.push_back({p - side * half, u, 0, c});
        vertices.push_back({p + side * half, u, 1, c});
        if (joinedNext) {
            // Each point owns two vertices. With base 0 and i = 1 the triangles are 2, 3, 4 and 3,
            // 5, 4, joining points 1 and 2.
            const auto a = base + static_cast<std::uint32_t>(2 * i);
            indices.insert(indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
}

void AppendParticles(const host::ParticleEmitter& emitter, std::vector<ParticleInstance>& out) {
    const bool additive = emitter.Additive;
    const bool local = emitter.Space == host::SimulationSpace::Local;
    for (const host::Particle& p : emitter.Particles()) {
        const Vector3 w = local ? emitter.WorldPosition(p) : p.position;
        // Colours are premultiplied. Red 1 with alpha 0.5 gives red 0.5 and alpha 0.5, or alpha 0
        // when additive, so a blend of source + destination * (1 - alpha) then keeps the whole
        // background. Both kinds can thus share one list.
        const float a = host::Mathf::Clamp01(p.color.a);
        out.push_back(
            {w.x, w.y, w.z, p.size, p.color.r * a, p.color.g * a, p.color.b * a, additive ? 0.0f : a});
    }
}

void SortParticles(std::vector<ParticleInstance>& particles, const Vector3& c) {
    // Squared distance gives the same order without a square root. The farthest come first, and
    // the stable sort keeps equal distances in their order of emission, which avoids flicker.
    auto dist = [&](const ParticleInstance& p) {
        const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        return dx * dx + dy * dy + dz * dz;
    };
    std::stable_sort(particles.begin(), particles.end(),
                     [&](const ParticleInstance& a, const ParticleInstance& b) { return dist(a) > dist(b); });
}

void BuildTerrainMesh(const host::Terrain& terrain, host::Mesh& out) {
    // At least two samples a side, so that dividing by `last` never divides by zero.
    const int res = std::max(terrain.HeightmapResolution, 2);
    const host::Vector2 cell = terrain.CellSize();
    const float last = static_cast<float>(res - 1);
    out.vertices.clear();
    out.normals.clear();
    out.uv.clear();
    out.triangles.clear();
    out.vertices.reserve(static_cast<std::size_t>(res * res));
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x) {
            out.vertices.push_back(
                {static_cast<float>(x) * cell.x, terrain.HeightAt(x, z), static_cast<float>(z) * cell.y});
            out.normals.push_back(
                terrain.GetInterpolatedNormal(static_cast<float>(x) / last, static_cast<float>(z) / last));
            out.uv.push_back({static_cast<float>(x) / last, static_cast<float>(z) / last});
        }
    for (int z = 0; z + 1 < res; ++z)
        for (int x = 0; x + 1 < res; ++x) {
            // Vertices lie row by row along x. With res 3, the cell x = 1, z = 0 has corners 1, 2,
            // 4 and 5 and gives the triangles 1, 4, 2 and 2, 4, 5.
            const int i00 = z * res + x, i10 = i00 + 1, i01 = i00 + res, i11 = i01 + 1;
            // Split on the (x+1, z)-(x, z+1) diagonal, as Terrain::SampleHeight assumes; front faces up.
            out.triangles.insert(out.triangles.end(), {i00, i01, i10, i10, i01, i11});
        }
    out.RecalculateBounds();
    out.MarkChanged();
}

void BuildSplatTexture(const host::Terrain& terrain, host::Texture& out) {
    const int res = std::max(terrain.AlphamapResolution, 1);
    out.Resize(res, res, host::Color::Clear());
    out.filter = host::Texture::Filter::Bilinear;
    out.wrap = host::Texture::Wrap::Clamp;
    out.mipmaps = false;
    // Taken after Resize(), which sets the size that the indexing below relies on.
    auto& px = out.MutablePixels();
    for (int z = 0; z < res; ++z)
        for (int x = 0; x < res; ++x)
            for (int l = 0; l < 4; ++l) {
                // Layers 0 to 3 go into the four channels of a pixel. A weight of 0.5 is 127.5 and
                // rounds to 128; with res 2, layer 2 at x = 1, z = 1 lands in byte 14.
                const float w = host::Mathf::Clamp01(terrain.GetAlphamap(x, z, l));
                px[(static_cast<std::size_t>(z) * static_cast<std::size_t>(res) +
                    static_cast<std::size_t>(x)) *
                       4 +
                   static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(std::lround(w * 255.0f));
            }
    out.MarkChanged();
}

}  // namespace engine
