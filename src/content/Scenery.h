#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Vector3.h"
#include "host/mesh/Mesh.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/render/Material.h"

namespace content {

// Track-side pieces. Each stands on its node's origin on the ground, its length along z and its
// width along x (a barrier run, a gantry spanning the road, a board facing -z towards the cars
// coming up +z).
enum class PieceKind {
    ConcreteBarrier,  // a Jersey profile, 0.6 m at the foot, 0.8 m high
    TyreWall,         // tyres stacked three high in two rows, a belt over the front
    Cone,             // a 0.5 m traffic cone; give its node a light RigidBody to knock it over
    DistanceBoard,    // a white board on two posts with Number red bars (a braking board)
    LampPost,         // a pole with an arm and a lamp head over +x
    Tree,             // a trunk and a crown of three blobs
    Building,         // a block with windows on each floor and a flat roof
    StartGantry,      // two towers and a beam across the road with five start lights
};
ZORVAN_ENUM(PieceKind, ConcreteBarrier, TyreWall, Cone, DistanceBoard, LampPost, Tree, Building, StartGantry)

// What a piece is built from; a 0 (or a clear colour) takes the kind's own value.
struct PieceParams {
    PieceKind Kind = PieceKind::ConcreteBarrier;
    float Length = 0;  // m along z
    float Width = 0;   // m along x
    float Height = 0;  // m
    int Number = 0;    // bars on a distance board (1..5)
    host::Color Color{0, 0, 0, 0};

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(PieceParams, Kind), ZORVAN_FIELD(PieceParams, Length).Between(0, 500),
            ZORVAN_FIELD(PieceParams, Width).Between(0, 500),
            ZORVAN_FIELD(PieceParams, Height).Between(0, 200),
            ZORVAN_FIELD(PieceParams, Number).Between(0, 5), ZORVAN_FIELD(PieceParams, Color));
    }
};

// A piece as built: meshes in the piece's own frame, and its solid parts as boxes (or, for a cone,
// a convex hull) for the static world or the piece's own body.
struct PieceModel {
    struct Part {
        std::string name;
        std::shared_ptr<host::Mesh> mesh;
        std::shared_ptr<host::Material> material;
    };
    struct Box {
        host::Vector3 center, size;
    };
    PieceParams params;  // resolved
    std::vector<Part> parts;
    std::vector<Box> boxes;
    std::shared_ptr<host::Mesh> hull;  // a convex collider instead of boxes; none for most
};

// The kind's own values for every 0 field.
PieceParams ResolvePieceParams(const PieceParams& params);
// Builds a piece; the same parameters give the same meshes bit for bit.
std::shared_ptr<const PieceModel> BuildPiece(const PieceParams& params);

// One build per parameter set for the host's life (a circuit places hundreds of barriers).
class PieceCache {
public:
    std::shared_ptr<const PieceModel> Get(const PieceParams& params);

private:
    std::map<std::string, std::shared_ptr<const PieceModel>> models_;
};

}  // namespace content
