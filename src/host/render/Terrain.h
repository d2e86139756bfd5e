#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include <string>
#include "host/core/Component.h"
#include "host/math/Bounds.h"
#include "host/math/Color.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/render/Texture.h"

namespace host {

// One painted surface of a terrain (asphalt, grass, gravel, sand).
struct TerrainLayer {
    std::string Name;
    host::Color Color{1, 1, 1, 1};  // multiplies the texture; the whole look without one
    AssetRef<host::Texture> Texture;
    Vector2 TileSize{10, 10};  // m of ground one repeat of the texture covers

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(TerrainLayer, Name), ZORVAN_FIELD(TerrainLayer, Color),
                         ZORVAN_FIELD(TerrainLayer, Texture), ZORVAN_FIELD(TerrainLayer, TileSize));
    }
};

// A heightfield ground on its node: it starts at the node's position and spans Size.x along world x
// and Size.z along world z (node rotation and scale are ignored). Heights is a grid of
// HeightmapResolution x HeightmapResolution samples, 0..1 of Size.y, row-major along z: sample
// (x, z) at z * HeightmapResolution + x. Each grid cell is two triangles split along the diagonal
// from (x + 1, z) to (x, z + 1), as Bullet's height fields are by default. The splat map (Alphamap) is
// AlphamapResolution x AlphamapResolution cells, each with one weight per layer: cell (x, z), layer l at (z *
// AlphamapResolution + x) * layers + l. The renderer draws at most the first four layers.
class Terrain final : public Component {
public:
    int HeightmapResolution = 33;
    Vector3 Size{100, 10, 100};  // m
    std::vector<float> Heights;  // 0..1 of Size.y
    int AlphamapResolution = 16;
    std::vector<TerrainLayer> Layers;
    std::vector<float> Alphamap;  // weights per cell and layer
    bool CastShadows = false;

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(Terrain, HeightmapResolution), ZORVAN_FIELD(Terrain, Size),
                      ZORVAN_FIELD(Terrain, Heights), ZORVAN_FIELD(Terrain, AlphamapResolution),
                      ZORVAN_FIELD(Terrain, Layers), ZORVAN_FIELD(Terrain, Alphamap),
                      ZORVAN_FIELD(Terrain, CastShadows)));
    }

    explicit Terrain(Node& node) : Component(node) {}
    ~Terrain() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // ---- Heights ----
    // Replaces the grid (resolution^2 values, else it is padded with 0 or cut) and bumps Revision().
    void SetHeights(int resolution, std::vector<float> heights);
    // Sample (x, z), clamped to the grid, in metres above the node.
    float HeightAt(int x, int z) const;
    // Height of the surface below a world position, in metres above the terrain's node (add its y
    // for a world height). Positions off the terrain read the nearest edge.
    float SampleHeight(const Vector3& worldPosition) const;
    // The same at normalized coordinates (0..1 across the terrain along x and z).
    float GetInterpolatedHeight(float x, float z) const;
    // Unit surface normal at normalized coordinates, blended between grid samples.
    Vector3 GetInterpolatedNormal(float x, float z) const;
    // Metres between two height samples along x and z.
    Vector2 CellSize() const;

    // ---- Splat map ----
    int AlphamapLayers() const { return static_cast<int>(Layers.size()); }
    // Replaces the weights (AlphamapResolution^2 x layers values) and bumps Revision().
    void SetAlphamap(int resolution, std::vector<float> weights);
    float GetAlphamap(int x, int z, int layer) const;
    void SetAlphamapWeight(int x, int z, int layer, float weight);
    // The cell holding a world position (clamped into the map).
    void AlphamapCell(const Vector3& worldPosition, int& x, int& z) const;
    // The layer with the largest weight in a cell (the lowest index on ties; 0 without weights,
    // -1 without layers).
    int DominantLayerAt(int x, int z) const;
    int DominantLayer(const Vector3& worldPosition) const;

    // The world box around the surface.
    host::Bounds WorldBounds() const;
    // Bumped whenever heights, weights or layers change through this class or MarkChanged().
    std::uint64_t Revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

private:
    float Sample(float gx, float gz) const;  // grid coordinates
    Vector3 NormalAt(int x, int z) const;

    std::uint64_t revision_ = 1;
    bool registered_ = false;
};

}  // namespace host
