/*
 * Answers height, normal and layer queries from two flat arrays: a square grid of heights, stored
 * as factors of Size.y, and a grid of weights per layer. The ground reaches from the node's
 * position towards +x and +z, and the node's rotation is not applied here. World positions are
 * first turned into grid coordinates, and the reads end in HeightAt or GetAlphamap, which give 0
 * for entries the arrays do not hold. Methods that change a grid finish with MarkChanged.
 */
#include "host/render/Terrain.h"

#include <algorithm>
#include <cmath>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/render/RenderRegistry.h"

namespace host {

// Takes the raw pointer out of the registry when the terrain is destroyed without a prior
// OnDisable.
Terrain::~Terrain() {
    if (registered_) GetHost().Statics<RenderRegistry>().terrains.Remove(this);
}

// Mismatches are logged and nothing is corrected. Empty arrays are accepted: they read as flat
// ground and zero weights.
void Terrain::Awake() {
    // The floor at 0 comes before the cast because a negative int would turn into a huge size_t.
    const auto res = static_cast<std::size_t>(std::max(HeightmapResolution, 0));
    if (HeightmapResolution < 2)
        GetLog().Error("[{0}] Terrain: HeightmapResolution must be at least 2, got {1}", GetNode().Name(),
                       HeightmapResolution);
    else if (!Heights.empty() && Heights.size() != res * res)
        GetLog().Error("[{0}] Terrain: {1} heights for a {2}x{2} grid", GetNode().Name(), Heights.size(),
                       res);
    const auto cells = static_cast<std::size_t>(std::max(AlphamapResolution, 0));
    if (!Alphamap.empty() && Alphamap.size() != cells * cells * Layers.size())
        GetLog().Error("[{0}] Terrain: {1} splat weights for {2}x{2} cells of {3} layers", GetNode().Name(),
                       Alphamap.size(), cells, Layers.size());
}

void Terrain::OnEnable() {
    GetHost().Statics<RenderRegistry>().terrains.Add(this);
    registered_ = true;
}

void Terrain::OnDisable() {
    GetHost().Statics<RenderRegistry>().terrains.Remove(this);
    registered_ = false;
}

void Terrain::SetHeights(int resolution, std::vector<float> heights) {
    HeightmapResolution = std::max(resolution, 2);
    const auto n = static_cast<std::size_t>(HeightmapResolution);
    // Values are not resampled: a short list is padded with 0 at the end and a long one is cut.
    heights.resize(n * n, 0.0f);
    Heights = std::move(heights);
    MarkChanged();
}

float Terrain::HeightAt(int x, int z) const {
    const int res = HeightmapResolution;
    if (res < 1) return 0;
    // Clamping repeats the border samples, so NormalAt can ask for neighbours one step outside the
    // grid.
    x = std::clamp(x, 0, res - 1);
    z = std::clamp(z, 0, res - 1);
    // Rows run along x: with a resolution of 3, the sample at x 1, z 2 is entry 7.
    const auto i = static_cast<std::size_t>(z) * static_cast<std::size_t>(res) + static_cast<std::size_t>(x);
    return i < Heights.size() ? Heights[i] * Size.y : 0.0f;
}

Vector2 Terrain::CellSize() const {
    // There is one cell fewer than samples per side: 5 samples over 100 m make 25 m cells. The
    // floor at 1 avoids dividing by zero.
    const float cells = static_cast<float>(std::max(HeightmapResolution - 1, 1));
    return {Size.x / cells, Size.z / cells};
}

float Terrain::Sample(float gx, float gz) const {
    const int last = std::max(HeightmapResolution - 1, 0);
    gx = Mathf::Clamp(gx, 0.0f, static_cast<float>(last));
    gz = Mathf::Clamp(gz, 0.0f, static_cast<float>(last));
    // Stopping one short of the last sample keeps x0 + 1 on the grid. With 5 samples, gx = 4 gives
    // x0 = 3 and fx = 1, the far edge of the last cell.
    const int x0 = std::min(static_cast<int>(gx), std::max(last - 1, 0));
    const int z0 = std::min(static_cast<int>(gz), std::max(last - 1, 0));
    const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
    const float h00 = HeightAt(x0, z0), h10 = HeightAt(x0 + 1, z0);
    const float h01 = HeightAt(x0, z0 + 1), h11 = HeightAt(x0 + 1, z0 + 1);
    // The two triangles of the cell meet on the (1,0)-(0,1) diagonal.
    if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
    // The far triangle is measured from its own corner h11. On the diagonal, where fx + fz is 1,
    // both formulas give fx * h10 + fz * h01, so the surface has no step there.
    return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
}

float Terrain::SampleHeight(const Vector3& worldPosition) const {
    const Vector3 origin = GetNode().Position();
    const Vector2 cell = CellSize();
    // The result is relative to the node, as origin.y is not added. CellSize returns a Vector2, so
    // cell.y is the cell's length along z.
    return Sample(cell.x > 0 ? (worldPosition.x - origin.x) / cell.x : 0,
                  cell.y > 0 ? (worldPosition.z - origin.z) / cell.y : 0);
}

float Terrain::GetInterpolatedHeight(float x, float z) const {
    const float last = static_cast<float>(std::max(HeightmapResolution - 1, 0));
    // x and z are fractions of the terrain's sides, 0 to 1; Sample clamps values beyond that.
    return Sample(x * last, z * last);
}

Vector3 Terrain::NormalAt(int x, int z) const {
    const Vector2 cell = CellSize();
    // The slope is taken across both neighbours and divided by the distance really covered: two
    // cells inside the grid, but one at a border, where HeightAt repeats the edge sample.
    const float dx =
        (HeightAt(x + 1, z) - HeightAt(x - 1, z)) /
        (cell.x * static_cast<float>(std::min(x + 1, HeightmapResolution - 1) - std::max(x - 1, 0)));
    const float dz =
        (HeightAt(x, z + 1) - HeightAt(x, z - 1)) /
        (cell.y * static_cast<float>(std::min(z + 1, HeightmapResolution - 1) - std::max(z - 1, 0)));
    // A surface y = h(x, z) has the normal (-dh/dx, 1, -dh/dz), so ground rising towards +x leans
    // the normal towards -x.
    return Vector3{-dx, 1, -dz}.Normalized();
}

Vector3 Terrain::GetInterpolatedNormal(float x, float z) const {
    // A single sample has no slope, and NormalAt would divide by a span of zero.
    if (HeightmapResolution < 2) return Vector3::Up();
    const float last = static_cast<float>(HeightmapResolution - 1);
    const float gx = Mathf::Clamp01(x) * last, gz = Mathf::Clamp01(z) * last;
    const int x0 = std::min(static_cast<int>(gx), HeightmapResolution - 2);
    const int z0 = std::min(static_cast<int>(gz), HeightmapResolution - 2);
    const float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
    // The four corner normals are blended with weights that sum to 1, so shading varies smoothly
    // across a cell although Sample treats it as two flat triangles.
    const Vector3 n = NormalAt(x0, z0) * ((1 - fx) * (1 - fz)) + NormalAt(x0 + 1, z0) * (fx * (1 - fz)) +
                      NormalAt(x0, z0 + 1) * ((1 - fx) * fz) + NormalAt(x0 + 1, z0 + 1) * (fx * fz);
    const Vector3 u = n.Normalized();
    return u == Vector3::Zero() ? Vector3::Up() : u;
}

void Terrain::SetAlphamap(int resolution, std::vector<float> weights) {
    AlphamapResolution = std::max(resolution, 1);
    const auto n = static_cast<std::size_t>(AlphamapResolution);
    // The size depends on Layers, so the layers must be in place before this call.
    weights.resize(n * n * Layers.size(), 0.0f);
    Alphamap = std::move(weights);
    MarkChanged();
}

float Terrain::GetAlphamap(int x, int z, int layer) const {
    const int res = AlphamapResolution, layers = AlphamapLayers();
    if (x < 0 || z < 0 || x >= res || z >= res || layer < 0 || layer >= layers) return 0;
    // The weights of one cell lie side by side: with 4 cells a side and 3 layers, x 2, z 1, layer
    // 1 is entry (4 + 2) * 3 + 1 = 19.
    const auto i =
        (static_cast<std::size_t>(z) * static_cast<std::size_t>(res) + static_cast<std::size_t>(x)) *
            static_cast<std::size_t>(layers) +
        static_cast<std::size_t>(layer);
    return i < Alphamap.size() ? Alphamap[i] : 0.0f;
}

void Terrain::SetAlphamapWeight(int x, int z, int layer, float weight) {
    const int res = AlphamapResolution, layers = AlphamapLayers();
    if (x < 0 || z < 0 || x >= res || z >= res || layer < 0 || layer >= layers) return;
    const auto n = static_cast<std::size_t>(res);
    // Fills in missing entries with 0 so the write below is in range even when Alphamap was empty.
    // The cell's other weights are not rescaled to match the new one.
    Alphamap.resize(n * n * static_cast<std::size_t>(layers), 0.0f);
    Alphamap[(static_cast<std::size_t>(z) * n + static_cast<std::size_t>(x)) *
                 static_cast<std::size_t>(layers) +
             static_cast<std::size_t>(layer)] = weight;
    MarkChanged();
}

void Terrain::AlphamapCell(const Vector3& worldPosition, int& x, int& z) const {
    const Vector3 origin = GetNode().Position();
    const int res = std::max(AlphamapResolution, 1);
    const float fx = Size.x > 0 ? (worldPosition.x - origin.x) / Size.x : 0;
    const float fz = Size.z > 0 ? (worldPosition.z - origin.z) / Size.z : 0;
    // Weights belong to cells, not corners, so the fraction is scaled by res and not res - 1. With
    // 4 cells over 100 m, 60 m in gives 2.4 and so cell 2; the far edge gives 4 and is clamped to
    // 3.
    x = std::clamp(static_cast<int>(std::floor(fx * static_cast<float>(res))), 0, res - 1);
    z = std::clamp(static_cast<int>(std::floor(fz * static_cast<float>(res))), 0, res - 1);
}

int Terrain::DominantLayerAt(int x, int z) const {
    const int layers = AlphamapLayers();
    if (layers == 0) return -1;
    int best = 0;
    float weight = GetAlphamap(x, z, 0);
    for (int l = 1; l < layers; ++l) {
        const float w = GetAlphamap(x, z, l);
        // The strict comparison gives ties to the lowest layer, so a cell with all weights 0
        // reports layer 0.
        if (w > weight) {
            weight = w;
            best = l;
        }
    }
    return best;
}

int Terrain::DominantLayer(const Vector3& worldPosition) const {
    int x, z;
    AlphamapCell(worldPosition, x, z);
    return DominantLayerAt(x, z);
}

host::Bounds Terrain::WorldBounds() const {
    // With no heights the box is flat at the node's own height, matching the 0 that HeightAt
    // returns.
    float lo = 0, hi = 0;
    if (!Heights.empty()) {
        const auto [mn, mx] = std::minmax_element(Heights.begin(), Heights.end());
        lo = *mn * Size.y;
        hi = *mx * Size.y;
    }
    const Vector3 origin = GetNode().Position();
    return host::Bounds::FromMinMax(origin + Vector3{0, lo, 0}, origin + Vector3{Size.x, hi, Size.z});
}

}  // namespace host
