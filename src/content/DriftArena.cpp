#include "content/DriftArena.h"

#include <algorithm>
#include <cmath>

#include "content/SceneKit.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"

namespace content {

namespace {

constexpr int LobePoints = 24;       // waypoints round each lobe (every 15 degrees)
constexpr float SweeperSpacing = 6;  // m between sweeper waypoints
constexpr float ArenaBarrierHeight = 1;
constexpr float BarrierThickness = 0.8f;

// Sideways offsets of a closed line: + to the right of travel.
std::vector<host::Vector3> Offset(const std::vector<host::Vector3>& line, float by) {
    std::vector<host::Vector3> out;
    const std::size_t n = line.size();
    for (std::size_t k = 0; k < n; ++k) {
        host::Vector3 d = line[(k + 1) % n] - line[(k + n - 1) % n];
        d.y = 0;
        d = d.Normalized();
        out.push_back(line[k] + host::Vector3{d.z, 0, -d.x} * by);
    }
    return out;
}

}  // namespace

std::vector<host::Vector3> DriftArena::FigureEight() const {
    const host::Vector3 o = GetNode().Position();
    std::vector<host::Vector3> line;
    // Right lobe round (R, 0, 0) clockwise seen from above, then the left lobe round (-R, 0, 0);
    // the crossing itself is the first point only, so no chord has zero length.
    for (int k = 0; k < LobePoints; ++k) {
        const float t = 2 * host::Mathf::PI * static_cast<float>(k) / LobePoints;
        line.push_back(o + host::Vector3{Radius - Radius * std::cos(t), 0, Radius * std::sin(t)});
    }
    for (int k = 1; k < LobePoints; ++k) {
        const float t = 2 * host::Mathf::PI * static_cast<float>(k) / LobePoints;
        line.push_back(o + host::Vector3{-Radius + Radius * std::cos(t), 0, Radius * std::sin(t)});
    }
    return line;
}

std::vector<host::Vector3> DriftArena::Sweepers() const {
    const host::Vector3 o = GetNode().Position();
    const float z0 = Radius + HairpinRadius + Margin * 0.6f;  // bottom of the straights
    const float w = HairpinRadius;
    std::vector<host::Vector3> line;
    const int steps = std::max(2, static_cast<int>(SweeperLength / SweeperSpacing));
    auto weave = [&](float s) {
        return SweeperAmplitude *
               std::sin(2 * host::Mathf::PI * static_cast<float>(SweeperWaves) * s / SweeperLength);
    };
    for (int k = 0; k < steps; ++k) {  // west straight, heading +z
        const float s = SweeperLength * static_cast<float>(k) / steps;
        line.push_back(o + host::Vector3{-w + weave(s), 0, z0 + s});
    }
    const int arc = std::max(4, static_cast<int>(host::Mathf::PI * w / SweeperSpacing));
    for (int k = 0; k < arc; ++k) {  // north hairpin, turning right
        const float t = host::Mathf::PI * static_cast<float>(k) / arc;
        line.push_back(o + host::Vector3{-w * std::cos(t), 0, z0 + SweeperLength + w * std::sin(t)});
    }
    for (int k = 0; k < steps; ++k) {  // east straight, heading -z
        const float s = SweeperLength * static_cast<float>(k) / steps;
        line.push_back(o + host::Vector3{w - weave(s), 0, z0 + SweeperLength - s});
    }
    for (int k = 0; k < arc; ++k) {  // south hairpin
        const float t = host::Mathf::PI * static_cast<float>(k) / arc;
        line.push_back(o + host::Vector3{w * std::cos(t), 0, z0 - w * std::sin(t)});
    }
    return line;
}

void DriftArena::Awake() {
    host::Host& h = GetHost();
    host::Node& root = GetNode();
    host::Host::AwakeBatch batch(h);
    const std::vector<host::Vector3> eight = FigureEight();
    const std::vector<host::Vector3> sweepers = Sweepers();

    // The pad: the run-off around both courses, walled in.
    host::Vector3 lo = eight.front(), hi = eight.front();
    for (const auto* line : {&eight, &sweepers})
        for (const host::Vector3& p : *line) {
            lo = {std::min(lo.x, p.x), 0, std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), 0, std::max(hi.z, p.z)};
        }
    lo = lo - host::Vector3{Margin, 0, Margin};
    hi = hi + host::Vector3{Margin, 0, Margin};
    const host::Vector3 mid = (lo + hi) * 0.5f;
    const host::Vector3 span = hi - lo;
    AddGround(h, root, mid, span.x + 200, span.z + 200, "materials/pg_asphalt");
    AddFloor(h, root, {mid.x, 0.002f, mid.z}, span.x, span.z, "materials/pg_concrete");
    host::Node& barriers = h.CreateNode("Barriers", &root);
    const float y = ArenaBarrierHeight * 0.5f;
    AddBlock(h, barriers, "Barrier", {mid.x, y, lo.z}, {span.x, ArenaBarrierHeight, BarrierThickness}, 0,
             "materials/arena_barrier");
    AddBlock(h, barriers, "Barrier", {mid.x, y, hi.z}, {span.x, ArenaBarrierHeight, BarrierThickness}, 0,
             "materials/arena_barrier");
    AddBlock(h, barriers, "Barrier", {lo.x, y, mid.z}, {BarrierThickness, ArenaBarrierHeight, span.z}, 0,
             "materials/arena_barrier");
    AddBlock(h, barriers, "Barrier", {hi.x, y, mid.z}, {BarrierThickness, ArenaBarrierHeight, span.z}, 0,
             "materials/arena_barrier");

    // Course edges, dashed; the outer zones as a solid band outside each lobe's far half and each
    // hairpin; clipping points as squares on the outer edge at the lobes' far sides.
    host::Node& marks = h.CreateNode("Markings", &root);
    const float half = CourseWidth * 0.5f;
    for (const auto* line : {&eight, &sweepers}) {
        PaintDashes(h, marks, Offset(*line, -half), true, 0.2f, 2, 4, "materials/arena_paint_white");
        PaintDashes(h, marks, Offset(*line, half), true, 0.2f, 2, 4, "materials/arena_paint_white");
    }
    const host::Vector3 o = root.Position();
    for (int lobe = -1; lobe <= 1; lobe += 2) {
        const host::Vector3 centre = o + host::Vector3{-lobe * Radius, 0, 0};
        std::vector<host::Vector3> zone;
        for (int k = 0; k <= 12; ++k) {
            const float t = host::Mathf::PI * (0.25f + 0.5f * static_cast<float>(k) / 12);
            zone.push_back(centre + host::Vector3{-lobe * std::sin(t) * (Radius + half + 1.5f), 0,
                                                  -std::cos(t) * (Radius + half + 1.5f)});
        }
        PaintDashes(h, marks, zone, false, 2.5f, 100, 100, "materials/arena_paint_yellow");
        for (int k = 1; k <= 3; ++k) {
            const float t = host::Mathf::PI * 0.5f * static_cast<float>(k);
            const host::Vector3 at =
                centre + host::Vector3{-lobe * std::cos(t), 0, std::sin(t)} * -(Radius + half + 0.6f);
            AddPaint(h, marks, at, 1.2f, 1.2f, 45, "materials/arena_paint_red");
        }
    }

    // The routes last, the figure-of-eight first: it is the default route of the scene.
    AddRoute(h, root, "Figure8Route", eight, std::vector<float>(eight.size(), SpeedLimit), true, 0, AIConfig);
    AddRoute(h, root, "SweeperRoute", sweepers, std::vector<float>(sweepers.size(), SweeperSpeedLimit), true,
             0, AIConfig);
}

}  // namespace content
