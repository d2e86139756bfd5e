#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ground/IGroundEntity.h"
#include "ground/TerrainGroundConfig.h"
#include "host/core/Ref.h"
#include "host/render/Terrain.h"

namespace Zorvan {

// The surfaces of a terrain, one per painted layer. The dominant layer of every splat-map cell is
// baked ahead (CacheDominantTextures), so a lookup at run time is a division pair and one read.
class TerrainGroundEntity : public IGroundEntity {
public:
    using IGroundEntity::IGroundEntity;

    Zorvan::GroundConfig DefaultConfig;              // layers without an entry
    std::vector<TerrainGroundConfig> GroundConfigs;  // one per layer with its own surface
    std::vector<std::uint8_t> DominateTextures;      // baked: layer of cell (x, z) at x * R + z
    float StepX = 0;                                 // baked: m of world x per cell
    float StepZ = 0;                                 // baked: m of world z per cell

    // Built at creation.
    std::map<std::uint8_t, const Zorvan::GroundConfig*> GroundConfigsDictionary;
    host::Ref<host::Terrain> Terrain;
    host::Ref<host::Terrain> TerrainData;  // the terrain keeps its data itself
    host::Vector3 TerrainPos;

    static constexpr auto Fields() {
        return std::tuple_cat(IGroundEntity::Fields(),
                              host::FieldList(ZORVAN_FIELD(TerrainGroundEntity, DefaultConfig),
                                              ZORVAN_FIELD(TerrainGroundEntity, GroundConfigs),
                                              ZORVAN_FIELD(TerrainGroundEntity, DominateTextures),
                                              ZORVAN_FIELD(TerrainGroundEntity, StepX),
                                              ZORVAN_FIELD(TerrainGroundEntity, StepZ)));
    }

    void Awake() override;
    const Zorvan::GroundConfig* GetGroundConfig(const host::Vector3& position) const override;

    // Authoring command: bakes DominateTextures, StepX and StepZ from the terrain's splat map.
    // False (logged) without a terrain on the node.
    bool CacheDominantTextures();
};

}  // namespace Zorvan
