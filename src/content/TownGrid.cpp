/*
 * Lays out a whole town in one pass when the node wakes: ground, blocks with buildings, lane
 * dashes, planters, barriers, the ring route and finally the parked chasers. Positions are offsets
 * along the world axes from the node's position, derived from HalfSpan() and the pitch, BlockSize
 * + RoadWidth. Ring() supplies the route's points, which Awake pairs one to one with speed limits,
 * and ChaserSpots() supplies an ordered list that Awake fills from the front. Buildings vary by a
 * hash of their block's indices, so the same settings give the same town.
 */
#include "content/TownGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ai/PursuitAIControl.h"
#include "content/SceneKit.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Resources.h"

namespace content {

namespace {

constexpr float Lane = 2.5f;        // m from the centre line to the right-hand lane
constexpr float Kerb = 1.4f;        // m from the kerb to a parked car's centre
constexpr float Pavement = 3;       // m between the kerb and the buildings
constexpr float CornerRadius = 10;  // m, the ring's corners
constexpr float RingSpacing = 10;   // m between the ring's waypoints
constexpr float TownBarrierHeight = 1.2f;
constexpr float QueueGap = 8;    // m between chasers sharing a spot
constexpr float ParkClear = 40;  // m from the target within which no chaser is parked

// Ignores height, so neither the spots' 0.3 m lift nor a raised target changes the result.
float GroundDistance(const host::Vector3& d) {
    return std::hypot(d.x, d.z);
}

// Stable per-block variety without touching the scene's random numbers.
std::uint32_t Hash(int i, int j) {
    // The casts come before the products so that overflow wraps, as unsigned arithmetic does.
    // Block (0, 0) hashes to 0, which Awake turns into a single 6 m brick building.
    std::uint32_t x = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    return x ^ (x >> 15);
}

}  // namespace

// Builds two spots per pass, one on a road along z and its mirror on a road along x, then sorts
// them. The default 4 blocks have 5 roads each way with 4 stretches each, so 40 spots.
std::vector<TownGrid::Spot> TownGrid::ChaserSpots(const host::Vector3* target) const {
    const host::Vector3 o = GetNode().Position();
    const float pitch = BlockSize + RoadWidth;
    const float h = HalfSpan();
    const float edge = RoadWidth * 0.5f - Kerb;
    std::vector<Spot> spots;
    for (int road = 0; road <= Blocks; ++road)
        for (int seg = 0; seg < Blocks; ++seg) {
            // With the defaults the pitch is 74 m and h is 148 m: road 0 lies at -148, road 4 at
            // +148, and the first stretch has its middle at -111.
            const float across = -h + pitch * static_cast<float>(road);
            const float along = -h + pitch * (static_cast<float>(seg) + 0.5f);
            // Neighbouring stretches alternate in heading, and the kerb side flips with it, so a
            // car is always on the right of its own direction.
            const bool forward = (road + seg) % 2 == 0;
            // Roads along z (heading +z parks at +x, the right) and along x (heading +x parks at -z).
            spots.push_back(
                {o + host::Vector3{across + (forward ? edge : -edge), 0.3f, along}, forward ? 0.0f : 180.0f});
            spots.push_back({o + host::Vector3{along, 0.3f, across + (forward ? -edge : edge)},
                             forward ? 90.0f : 270.0f});
        }
    // The grid's symmetry puts many spots equally far out; a stable sort leaves such ties in
    // building order.
    std::stable_sort(spots.begin(), spots.end(), [&](const Spot& a, const Spot& b) {
        return (a.position - o).SqrMagnitude() < (b.position - o).SqrMagnitude();
    });
    if (!target) return spots;
    // Those that look down the target's own road at it first (they will see it), then the
    // nearest; none right beside it, so a chase begins soon but not at once.
    const host::Vector3 at = *target;
    // True when the target is ahead of the parked car and less than one road width off its line.
    // With the defaults a target in the opposite lane is about 8 m to the side and passes, while
    // one on the next parallel road, some 74 m over, fails.
    auto watching = [&](const Spot& s) {
        const float yaw = s.yaw * host::Mathf::Deg2Rad;
        const host::Vector3 to = at - s.position;
        const host::Vector3 ahead{std::sin(yaw), 0, std::cos(yaw)};
        const host::Vector3 side{ahead.z, 0, -ahead.x};
        return host::Dot(to, ahead) > 0 && std::fabs(host::Dot(to, side)) < RoadWidth;
    };
    // This can remove every spot in a small town, so callers must cope with an empty list.
    std::erase_if(spots, [&](const Spot& s) { return GroundDistance(s.position - at) < ParkClear; });
    // Watching spots come before the others and each group runs by ground distance. Ties keep the
    // centre-outwards order of the first sort.
    std::stable_sort(spots.begin(), spots.end(), [&](const Spot& a, const Spot& b) {
        const bool wa = watching(a), wb = watching(b);
        return wa != wb ? wa : GroundDistance(a.position - at) < GroundDistance(b.position - at);
    });
    return spots;
}

// With the defaults s is 145.5 m, leaving 271 m of straight per side: 27 points about 10 m apart
// plus 3 for the corner, so 120 points in all. Awake relies on each side having the same number of
// points.
std::vector<host::Vector3> TownGrid::Ring() const {
    const host::Vector3 o = GetNode().Position();
    const float s = HalfSpan() - Lane;  // half side of the lane's square
    const float r = CornerRadius;
    std::vector<host::Vector3> line;
    // Four sides, each heading one way, turning right at its end: +z, +x, -z, -x.
    const host::Vector3 dirs[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    const host::Vector3 starts[4] = {{-s, 0, -s}, {-s, 0, s}, {s, 0, s}, {s, 0, -s}};
    // At least one straight point per side, which also keeps the division below off zero.
    const int straight = std::max(1, static_cast<int>((2 * s - 2 * r) / RingSpacing));
    for (int side = 0; side < 4; ++side) {
        const host::Vector3 d = dirs[side];
        const host::Vector3 right{d.z, 0, -d.x};
        const host::Vector3 from = starts[side] + d * r;
        // Stops one step short of the straight's end, because the corner's first point lies
        // exactly there.
        for (int k = 0; k < straight; ++k)
            line.push_back(o + from + d * ((2 * s - 2 * r) * static_cast<float>(k) / straight));
        const host::Vector3 centre = starts[side] + d * (2 * s - r) + right * r;
        // Points at 0, 30 and 60 degrees of the turn. The 90 degree point is left out since it is
        // the next side's first straight point; adding it would put two waypoints in one place.
        for (int k = 0; k < 3; ++k) {
            const float t = host::Mathf::PI * 0.5f * static_cast<float>(k) / 3;
            line.push_back(o + centre - right * (r * std::cos(t)) + d * (r * std::sin(t)));
        }
    }
    return line;
}

void TownGrid::Awake() {
    host::Host& h = GetHost();
    host::Node& root = GetNode();
    host::Host::AwakeBatch batch(h);
    const host::Vector3 o = root.Position();
    const float pitch = BlockSize + RoadWidth;
    const float half = HalfSpan();
    // Outer edge of the outer roads: 148 + 7 = 155 m with the defaults. The ground reaches 100 m
    // beyond it on each side.
    const float outer = half + RoadWidth * 0.5f;

    AddGround(h, root, o, 2 * outer + 200, 2 * outer + 200, "materials/pg_asphalt");

    host::Node& blocks = h.CreateNode("Blocks", &root);
    for (int i = 0; i < Blocks; ++i)
        for (int j = 0; j < Blocks; ++j) {
            const host::Vector3 c = o + host::Vector3{-half + pitch * (static_cast<float>(i) + 0.5f), 0,
                                                      -half + pitch * (static_cast<float>(j) + 0.5f)};
            AddFloor(h, blocks, {c.x, 0.002f, c.z}, BlockSize, BlockSize, "materials/pg_concrete");
            const std::uint32_t v = Hash(i, j);
            const int split = 1 + static_cast<int>(v % 2);  // 1 x 1 or 2 x 2 buildings
            // The pavement is taken off both sides first: 60 m leaves 54, so one cell of 54 m or
            // two of 27. Each building is 1 m smaller than its cell, which keeps split buildings
            // apart.
            const float cell = (BlockSize - 2 * Pavement) / static_cast<float>(split);
            for (int a = 0; a < split; ++a)
                for (int b = 0; b < split; ++b) {
                    // Each building reads the hash from a different shift (4, 8, 12 or 16), giving
                    // 6 to 28 m in steps of 2. The centre sits at half the height so the base
                    // rests at zero.
                    const float height = 6 + static_cast<float>((v >> (4 + 4 * (a * 2 + b))) % 12) * 2;
                    const host::Vector3 at{
                        c.x - (BlockSize * 0.5f - Pavement) + cell * (static_cast<float>(a) + 0.5f),
                        height * 0.5f,
                        c.z - (BlockSize * 0.5f - Pavement) + cell * (static_cast<float>(b) + 0.5f)};
                    const char* look =
                        (v >> (a + 2 * b)) % 3 == 0 ? "materials/town_brick" : "materials/town_render";
                    AddBlock(h, blocks, "Building", at, {cell - 1, height, cell - 1}, 0, look);
                }
        }

    host::Node& marks = h.CreateNode("Markings", &root);
    for (int road = 0; road <= Blocks; ++road) {
        const float across = -half + pitch * static_cast<float>(road);
        for (int seg = 0; seg < Blocks; ++seg) {
            // Starts at the junction's far edge and runs one block, so no dashes cross a junction:
            // -141 to -81 for the first stretch with the defaults.
            const float a = -half + pitch * static_cast<float>(seg) + RoadWidth * 0.5f;
            const float b = a + BlockSize;
            PaintDashes(h, marks, {o + host::Vector3{across, 0, a}, o + host::Vector3{across, 0, b}}, false,
                        0.15f, 3, 6, "materials/arena_paint_white");
            PaintDashes(h, marks, {o + host::Vector3{a, 0, across}, o + host::Vector3{b, 0, across}}, false,
                        0.15f, 3, 6, "materials/arena_paint_white");
        }
    }

    host::Node& obstacles = h.CreateNode("Obstacles", &root);
    // Only inner junctions, in a chequerboard: 4 of the 9 when Blocks is 4, none when it is 1 or
    // 2. The outer ring's junctions stay open for the route.
    for (int i = 1; i < Blocks; ++i)
        for (int j = 1; j < Blocks; ++j)
            if ((i + j) % 2 == 1)
                AddBlock(h, obstacles, "Planter",
                         o + host::Vector3{-half + pitch * static_cast<float>(i), 0.4f,
                                           -half + pitch * static_cast<float>(j)},
                         {3, 0.8f, 3}, 45, "materials/pg_concrete");

    host::Node& barriers = h.CreateNode("Barriers", &root);
    const float y = TownBarrierHeight * 0.5f;
    // Each wall reaches the centre line of the walls it meets (156 m out with the defaults), so
    // the corners are closed.
    const float len = 2 * outer + 2;
    AddBlock(h, barriers, "Barrier", o + host::Vector3{0, y, -outer - 1}, {len, TownBarrierHeight, 0.8f}, 0,
             "materials/arena_barrier");
    AddBlock(h, barriers, "Barrier", o + host::Vector3{0, y, outer + 1}, {len, TownBarrierHeight, 0.8f}, 0,
             "materials/arena_barrier");
    AddBlock(h, barriers, "Barrier", o + host::Vector3{-outer - 1, y, 0}, {0.8f, TownBarrierHeight, len}, 0,
             "materials/arena_barrier");
    AddBlock(h, barriers, "Barrier", o + host::Vector3{outer + 1, y, 0}, {0.8f, TownBarrierHeight, len}, 0,
             "materials/arena_barrier");

    const std::vector<host::Vector3> ring = Ring();
    std::vector<float> limits;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        // Each side is its straight points then three corner points; slow for the corner and
        // the point before it.
        const std::size_t perSide = ring.size() / 4;
        // With 30 points a side, points 26 to 29 are slow: the last straight point and the three
        // of the corner. A side of only 4 points is slow throughout.
        const std::size_t at = k % perSide;
        limits.push_back(at + 4 >= perSide ? CornerSpeed : SpeedLimit);
    }
    AddRoute(h, root, "RingRoute", ring, limits, true, 2, RouteConfig);

    const host::RigidBody* target = Target.Get();
    const host::Vector3 targetAt = target ? target->GetNode().Position() : host::Vector3{};
    const std::vector<Spot> spots = ChaserSpots(target ? &targetAt : nullptr);
    // The empty check also guards the modulo and division by spots.size() in the body.
    for (int k = 0; k < Chasers && !spots.empty(); ++k) {
        // With 40 spots, chaser 41 shares spot 1 and stands 8 m behind the car already there;
        // chaser 81 would stand 16 m behind.
        const Spot& s = spots[static_cast<std::size_t>(k) % spots.size()];
        // More chasers than spots queue behind the first ones.
        const float back = QueueGap * static_cast<float>(static_cast<std::size_t>(k) / spots.size());
        const float yaw = s.yaw * host::Mathf::Deg2Rad;
        const host::Vector3 at = s.position - host::Vector3{std::sin(yaw), 0, std::cos(yaw)} * back;
        host::Node* car = host::Instantiate(h, ChaserTemplate, at, host::Quaternion::Euler(0, s.yaw, 0));
        // A template that can't be instantiated costs only that chaser; its place stays empty and
        // the loop goes on.
        if (!car) continue;
        car->SetName("Chaser");
        auto* driver = car->AddComponent<Zorvan::PursuitAIControl>();
        driver->AIConfigAsset.SetKey(ChaserConfig);
        driver->TargetRB = Target;
    }
}

}  // namespace content
