#pragma once

#include <tuple>
#include <vector>

#include "ai/BaseAIConfigAsset.h"
#include "content/TrackLine.h"
#include "ground/GroundConfig.h"
#include "host/core/Component.h"
#include "host/math/Curve.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"
#include "host/render/Material.h"

namespace host {
class Mesh;
class Node;
}  // namespace host

namespace Zorvan {
class AIPath;
}

namespace content {

// Builds a closed race track from its plan when it wakes, level but for a camber in the tight bends: the
// asphalt road with edge lines and kerbs in the bends, grass run-off with gravel traps outside the tight
// bends, a barrier along both outer edges, the start line and grid boxes, the race checkpoints, and the AI
// route along the centre line with overtaking room on the long straights and speed limits shaped for the race
// driver's pedal (limit / speed - 1): far above any car on the straights, so it runs flat out; a step down
// where braking for the next bend must begin and then a fraction under the braking curve, so a car on that
// curve brakes firmly; a margin above each bend's grip speed, so the throttle that holds a car there leaves
// it at that speed. The route starts (distance 0) at the start line.
class TrackBuilder : public host::Component {
public:
    std::vector<TrackCorner> Corners;
    float StartDistance = 300;     // m from the exit of the first corner to the start line
    float RoadWidth = 12;          // m
    float RunoffWidth = 14;        // m either side, road edge to barrier
    float BarrierHeight = 1.2f;    // m
    float GravelBelowRadius = 80;  // m: bends this tight get gravel on their outside...
    float GravelAfter = 60;        // ...running this far past the bend's exit
    float Camber = 0;              // rise of the outer edge over the road's width in bends...
    float CamberBelowRadius = 0;   // ...this tight, m,
    float CamberFade = 30;         // m over which it comes and goes either side of the bend
    float LateralGrip = 0.85f;     // g a car holds in a bend, for the route's speed limits
    float BendMargin = 0.15f;      // a bend's limit over its grip speed
    float Braking = 8;             // m/s², the deceleration planned before a bend
    float BrakeDepth = 0.25f;      // how far under the braking curve the limit runs there
    // m/s² over m/s: how the quickest car gathers speed out of a bend, for where braking begins
    // (a car slower than this brakes a little early, never late).
    host::Curve Acceleration{{0, 5}, {30, 2.5f}, {45, 0.5f}, {50, 0}};
    float MaxSpeedLimit = 150;     // m/s on the straights
    float OvertakeStraight = 150;  // m: straights at least this long get overtaking room,
    float OvertakeAfter = 20;      // m past a bend's exit where it starts to open,
    float OvertakeBefore = 80;     // m before the next bend where it has closed again,
    float OvertakeFade = 40;       // m over which it opens and closes
    int Checkpoints = 8;           // in a lap, the start line included
    int GridSlots = 20;            // grid boxes painted behind the start line
    float SampleStep = 2;          // m between points of the centre line
    float WaypointSpacing = 10;    // m between route waypoints
    Zorvan::GroundConfig AsphaltGround;
    Zorvan::GroundConfig GrassGround;
    Zorvan::GroundConfig GravelGround;
    host::AssetRef<host::Material> AsphaltMaterial, LineMaterial, KerbMaterial, GrassMaterial, GravelMaterial,
        BarrierMaterial;
    host::AssetRef<Zorvan::GameBalance::BaseAIConfigAsset> AIConfigAsset;  // the route's settings

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(TrackBuilder, Corners).MinCount(3),
            ZORVAN_FIELD(TrackBuilder, StartDistance).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, RoadWidth).Between(4, 50),
            ZORVAN_FIELD(TrackBuilder, RunoffWidth).Between(0, 200),
            ZORVAN_FIELD(TrackBuilder, BarrierHeight).Between(0.1, 20),
            ZORVAN_FIELD(TrackBuilder, GravelBelowRadius).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, GravelAfter).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, Camber).Between(0, 0.2),
            ZORVAN_FIELD(TrackBuilder, CamberBelowRadius).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, CamberFade).Between(0.1, 1000),
            ZORVAN_FIELD(TrackBuilder, LateralGrip).Between(0.05, 5),
            ZORVAN_FIELD(TrackBuilder, BendMargin).Between(0, 2),
            ZORVAN_FIELD(TrackBuilder, Braking).Between(0.1, 50),
            ZORVAN_FIELD(TrackBuilder, BrakeDepth).Between(0, 0.9), ZORVAN_FIELD(TrackBuilder, Acceleration),
            ZORVAN_FIELD(TrackBuilder, MaxSpeedLimit).Between(1, 150),
            ZORVAN_FIELD(TrackBuilder, OvertakeStraight).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, OvertakeAfter).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, OvertakeBefore).AtLeast(0),
            ZORVAN_FIELD(TrackBuilder, OvertakeFade).Between(0.1, 1000),
            ZORVAN_FIELD(TrackBuilder, Checkpoints).Between(1, 1000),
            ZORVAN_FIELD(TrackBuilder, GridSlots).Between(0, 1000),
            ZORVAN_FIELD(TrackBuilder, SampleStep).Between(0.25, 50),
            ZORVAN_FIELD(TrackBuilder, WaypointSpacing).Between(1, 500),
            ZORVAN_FIELD(TrackBuilder, AsphaltGround), ZORVAN_FIELD(TrackBuilder, GrassGround),
            ZORVAN_FIELD(TrackBuilder, GravelGround), ZORVAN_FIELD(TrackBuilder, AsphaltMaterial),
            ZORVAN_FIELD(TrackBuilder, LineMaterial), ZORVAN_FIELD(TrackBuilder, KerbMaterial),
            ZORVAN_FIELD(TrackBuilder, GrassMaterial), ZORVAN_FIELD(TrackBuilder, GravelMaterial),
            ZORVAN_FIELD(TrackBuilder, BarrierMaterial), ZORVAN_FIELD(TrackBuilder, AIConfigAsset));
    }

    explicit TrackBuilder(host::Node& node) : host::Component(node) {}

    // The centre line from the start line round; the route's speed limit at each point, and the
    // speed a car can hold there (a bend's grip speed, MaxSpeedLimit on a straight).
    const std::vector<TrackSample>& Line() const { return line_; }
    const std::vector<float>& SpeedLimits() const { return limits_; }
    const std::vector<float>& GripSpeeds() const { return grip_; }
    float Length() const { return length_; }
    Zorvan::AIPath* Route() const;

    void Awake() override;

private:
    void ComputeLimits();
    void BuildSurfaces(host::Node& root);
    void BuildRoute(host::Node& root);
    void BuildMarks(host::Node& root);
    host::Node& MeshNode(host::Node& root, const char* name, std::shared_ptr<host::Mesh> mesh,
                         const host::AssetRef<host::Material>& material, const Zorvan::GroundConfig* ground);

    const TrackSample& SampleAt(float distance) const;
    void ComputeCamber();
    // Height of the road's surface `lateral` metres right of the centre line at sample i.
    float RoadHeight(std::size_t i, float lateral) const;

    std::vector<TrackSample> line_;
    std::vector<float> limits_;
    std::vector<float> grip_;
    std::vector<float> camber_;  // slope at each sample, + when the left edge is the high one
    float length_ = 0;
    host::Ref<Zorvan::AIPath> route_;
};

}  // namespace content
