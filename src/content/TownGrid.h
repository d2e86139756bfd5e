#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Fields.h"

namespace content {

// A town built when it wakes, centred on its node: a square grid of straight roads (long sight
// lines from one edge to the other) between blocks of buildings, a planter island in every other
// inner junction, barriers round the outside, a looped route clockwise round the outer ring in
// its right-hand lane ("RingRoute", the scene's default route), and chasers parked at the kerb
// that look down `Target`'s road at it, then the nearest (none within 40 m), waiting for it.
class TownGrid : public host::Component {
public:
    using host::Component::Component;

    int Blocks = 4;            // blocks along each side
    float BlockSize = 60;      // m, kerb to kerb
    float RoadWidth = 14;      // m
    float SpeedLimit = 16.7f;  // m/s on the ring's straights (60 km/h)
    float CornerSpeed = 8;     // m/s round its corners
    int Chasers = 0;           // pursuit cars parked at the first spots
    std::string ChaserTemplate = "sedan";
    std::string ChaserConfig = "ai/pursuit";
    host::Ref<host::RigidBody> Target;      // what the parked chasers wait for
    std::string RouteConfig = "ai/medium";  // route drivers without settings of their own

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            host::FieldList(ZORVAN_FIELD(TownGrid, Blocks).Between(1, 16),
                            ZORVAN_FIELD(TownGrid, BlockSize).Between(10, 500),
                            ZORVAN_FIELD(TownGrid, RoadWidth).Between(6, 50),
                            ZORVAN_FIELD(TownGrid, SpeedLimit).Between(1, 100),
                            ZORVAN_FIELD(TownGrid, CornerSpeed).Between(1, 100),
                            ZORVAN_FIELD(TownGrid, Chasers).Between(0, 256),
                            ZORVAN_FIELD(TownGrid, ChaserTemplate), ZORVAN_FIELD(TownGrid, ChaserConfig),
                            ZORVAN_FIELD(TownGrid, Target), ZORVAN_FIELD(TownGrid, RouteConfig)));
    }

    struct Spot {
        host::Vector3 position;
        float yaw = 0;  // deg, 0 = +z
    };
    // Parking places at the kerb, one mid-way along every road between two junctions, facing
    // along the road in its right-hand lane; ordered from the middle of the town outwards, or,
    // given a target's place, those looking down its road at it first, then the nearest, none
    // within 40 m of it.
    std::vector<Spot> ChaserSpots(const host::Vector3* target = nullptr) const;
    // The ring route's line: the right-hand lane of the outer roads, clockwise seen from above.
    std::vector<host::Vector3> Ring() const;
    // Half the distance between the outer roads' centre lines.
    float HalfSpan() const { return static_cast<float>(Blocks) * (BlockSize + RoadWidth) * 0.5f; }

    void Awake() override;
};

}  // namespace content
