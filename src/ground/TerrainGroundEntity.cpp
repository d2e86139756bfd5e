/*
 * Turns a world position on a terrain into the surface of the layer that dominates there.
 * CacheDominantTextures has to run first: it fills the grid and the cell sizes, which are listed
 * in Fields. Awake then maps layers to configs, and GetGroundConfig goes from position to cell, to
 * layer, to config. Any gap on that path ends in DefaultConfig, not in nullptr.
 */
#include "ground/TerrainGroundEntity.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/core/Node.h"

namespace Zorvan {

void TerrainGroundEntity::Awake() {
    GroundConfigsDictionary.clear();
    for (const TerrainGroundConfig& entry : GroundConfigs) {
        // The first entry for a layer wins; a later duplicate is logged and dropped. The map
        // points into GroundConfigs, so growing that vector after Awake would leave the pointers
        // dangling.
        if (!GroundConfigsDictionary.emplace(entry.TextureIndex, &entry.GroundConfig).second)
            GetLog().Error(
                "[TerrainGroundDetection.GroundConfigs] The value [{0}] is already in the dictionary",
                static_cast<int>(entry.TextureIndex));
    }
    Terrain = GetNode().GetComponent<host::Terrain>();
    TerrainData = Terrain;
    // Taken once, so lookups assume the terrain stays where it was at creation.
    TerrainPos = GetNode().Position();
}

const Zorvan::GroundConfig* TerrainGroundEntity::GetGroundConfig(const host::Vector3& position) const {
    const host::Terrain* data = TerrainData.Get();
    const int r = data ? data->AlphamapResolution : 0;
    // Not baked (or baked for another resolution): nothing to look up.
    if (r <= 0 || StepX <= 0 || StepZ <= 0 || DominateTextures.size() != static_cast<std::size_t>(r) * r)
        return &DefaultConfig;
    // Contact points lie on the terrain; the far edges fall one past the grid, and are held in it.
    const int ix = std::clamp(static_cast<int>((position.x - TerrainPos.x) / StepX), 0, r - 1);
    // With StepZ 2 and TerrainPos.z 10, a z of 15 gives 2.5 and so cell 2.
    const int iz = std::clamp(static_cast<int>((position.z - TerrainPos.z) / StepZ), 0, r - 1);
    // The index must match the layout the bake writes: with r = 512, cell (2, 3) is at 2 * 512 + 3
    // = 1027.
    const std::uint8_t layer = DominateTextures[static_cast<std::size_t>(ix) * r + iz];
    const auto it = GroundConfigsDictionary.find(layer);
    return it != GroundConfigsDictionary.end() ? it->second : &DefaultConfig;
}

bool TerrainGroundEntity::CacheDominantTextures() {
    const host::Terrain* terrain = GetNode().GetComponent<host::Terrain>();
    if (!terrain || terrain->AlphamapResolution <= 0) {
        GetLog().Error("[{0}] TerrainGroundEntity without a terrain to bake", GetNode().Name());
        return false;
    }
    const int r = terrain->AlphamapResolution;
    // The grid stores a layer in one byte, so layers from 256 on are not considered.
    const int layers = std::min(terrain->AlphamapLayers(), 256);
    // A terrain 1000 m wide with 512 cells gives about 1.95 m per cell.
    StepX = terrain->Size.x / static_cast<float>(r);
    StepZ = terrain->Size.z / static_cast<float>(r);
    DominateTextures.assign(static_cast<std::size_t>(r) * r, 0);
    for (int x = 0; x < r; ++x)
        for (int z = 0; z < r; ++z) {
            float best = 0;
            int index = 0;
            for (int l = 0; l < layers; ++l) {
                const float w = terrain->GetAlphamap(x, z, l);
                if (w > best) {  // ties keep the lower layer; an unpainted cell is layer 0
                    best = w;
                    index = l;
                }
            }
            DominateTextures[static_cast<std::size_t>(x) * r + z] = static_cast<std::uint8_t>(index);
        }
    GetLog().Info("Dominant textures cached");
    return true;
}

}  // namespace Zorvan
