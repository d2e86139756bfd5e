#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace content {

// A concrete drift pad built when it wakes: a figure-of-eight of two tangent circles crossing at
// the node's origin heading +z (right lobe first), and north of it a looped course of sweepers
// (two straights that weave, joined by hairpins), both painted on the ground with their edges,
// clipping points and outer zones, each with its route ("Figure8Route" first, so it is the
// scene's default route, then "SweeperRoute"); barriers ring the pad.
class DriftArena : public host::Component {
public:
    using host::Component::Component;

    float Radius = 18;                  // m, each lobe of the figure-of-eight
    float SweeperLength = 160;          // m, each weaving straight
    float SweeperAmplitude = 12;        // m, sideways swing of the weave
    int SweeperWaves = 2;               // whole weaves along each straight
    float HairpinRadius = 18;           // m
    float CourseWidth = 14;             // m between the painted edges
    float SpeedLimit = 12;              // m/s round the figure-of-eight
    float SweeperSpeedLimit = 16;       // m/s along the sweepers
    float Margin = 22;                  // m of run-off between the courses and the barriers
    std::string AIConfig = "ai/drift";  // settings for drivers without their own

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(DriftArena, Radius).Between(5, 200),
                                              ZORVAN_FIELD(DriftArena, SweeperLength).Between(20, 2000),
                                              ZORVAN_FIELD(DriftArena, SweeperAmplitude).Between(0, 50),
                                              ZORVAN_FIELD(DriftArena, SweeperWaves).Between(0, 20),
                                              ZORVAN_FIELD(DriftArena, HairpinRadius).Between(5, 200),
                                              ZORVAN_FIELD(DriftArena, CourseWidth).Between(2, 50),
                                              ZORVAN_FIELD(DriftArena, SpeedLimit).Between(1, 100),
                                              ZORVAN_FIELD(DriftArena, SweeperSpeedLimit).Between(1, 100),
                                              ZORVAN_FIELD(DriftArena, Margin).Between(2, 500),
                                              ZORVAN_FIELD(DriftArena, AIConfig)));
    }

    // The two routes' lines, in world space, a point every few metres.
    std::vector<host::Vector3> FigureEight() const;
    std::vector<host::Vector3> Sweepers() const;

    void Awake() override;
};

}  // namespace content
