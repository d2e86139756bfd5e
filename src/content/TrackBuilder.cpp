/*
 * Turns a list of corners into a closed line of samples and builds a circuit along it: surfaces,
 * barriers, paint, an AI route and checkpoints. Awake fixes the order: it rotates the line to
 * begin at the start, then ComputeLimits and ComputeCamber fill arrays that share line_'s indices,
 * and the Build methods read them. The line is a loop, so the sample after the last is the first,
 * and several passes go round twice to carry values across that seam. RoadHeight is the common
 * source of camber for the road, its edge marks and the waypoints.
 */
#include "content/TrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ai/AIPath.h"
#include "ground/ObjectGroundEntity.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/mesh/Mesh.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/render/MeshRenderer.h"
#include "race/RaceCheckpoint.h"
#include "race/RaceGrid.h"

namespace content {

namespace {

constexpr float Gravity = 9.81f;

// A cross-section point of a strip: metres right of the centre line, metres up.
struct Edge {
    float lateral, height;
};

// Quads between two cross-section points along the closed line, where `keep` says so. The face
// looks to the left of the direction from `a` to `b` seen along the line (up for a flat strip
// laid left to right).
void AddStrip(host::Mesh& mesh, const std::vector<TrackSample>& line,
              const std::function<Edge(std::size_t)>& a, const std::function<Edge(std::size_t)>& b,
              const std::function<bool(std::size_t)>& keep) {
    const std::size_t n = line.size();
    auto at = [&](std::size_t i, Edge e) {
        // The sideways offset follows the sample's right vector but the height goes straight up,
        // so heights are measured vertically.
        return line[i].position + line[i].right * e.lateral + host::Vector3{0, e.height, 0};
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep(i)) continue;
        // Wraps, so the last quad joins the end of the line to its beginning.
        const std::size_t j = (i + 1) % n;
        const host::Vector3 a0 = at(i, a(i)), a1 = at(j, a(j)), b0 = at(i, b(i)), b1 = at(j, b(j));
        // Taken before the vertices go in, since the triangles count from it. Quads share no
        // vertices, which gives each its own flat normal.
        const int base = static_cast<int>(mesh.vertices.size());
        const host::Vector3 normal = host::Cross(a1 - a0, b0 - a0).Normalized();
        // The texture repeats every 4 m. v1 is measured on from v0, not read from sample j,
        // because at the seam that sample's distance is back at 0 and the texture would run
        // backwards over one quad.
        const float v0 = line[i].distance / 4,
                    v1 = v0 + host::Distance(line[i].position, line[j].position) / 4;
        // The height difference is added so that an upright face, whose two edges have the same
        // lateral, still gets texture width: 1 m of wall spans 0.25.
        const float u0 = a(i).lateral / 4, u1 = b(i).lateral / 4 + (b(i).height - a(i).height) / 4;
        mesh.vertices.insert(mesh.vertices.end(), {a0, a1, b1, b0});
        mesh.normals.insert(mesh.normals.end(), {normal, normal, normal, normal});
        mesh.uv.insert(mesh.uv.end(), {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

std::function<Edge(std::size_t)> Fixed(float lateral, float height) {
    return [=](std::size_t) { return Edge{lateral, height}; };
}

bool Always(std::size_t) {
    return true;
}

std::shared_ptr<host::Mesh> NewMesh() {
    return std::make_shared<host::Mesh>();
}

void Finish(host::Mesh& mesh) {
    mesh.RecalculateBounds();
    mesh.MarkChanged();
}

}  // namespace

Zorvan::AIPath* TrackBuilder::Route() const {
    return route_.Get();
}

// Finishes the mesh and shows it, so it must hold its geometry by now. With a ground given, the
// same mesh also becomes the collider and the node carries that ground's settings; with null it is
// only drawn.
host::Node& TrackBuilder::MeshNode(host::Node& root, const char* name, std::shared_ptr<host::Mesh> mesh,
                                   const host::AssetRef<host::Material>& material,
                                   const Zorvan::GroundConfig* ground) {
    Finish(*mesh);
    host::Node& node = GetHost().CreateNode(name, &root);
    auto* renderer = node.AddComponent<host::MeshRenderer>();
    renderer->SetSharedMesh(mesh);
    renderer->MaterialAssets.push_back(material);
    if (ground) {
        node.AddComponent<host::MeshCollider>()->SetSharedMesh(mesh);
        node.AddComponent<Zorvan::ObjectGroundEntity>()->GroundConfig = *ground;
    }
    return node;
}

void TrackBuilder::Awake() {
    std::string error;
    std::vector<TrackSample> line = BuildTrackLine(Corners, SampleStep, &error);
    // Nothing is built without a line: the steps below take its front sample and divide by its
    // size.
    if (line.empty()) {
        GetLog().Error("[{0}] TrackBuilder: {1}", GetNode().Name(), error);
        return;
    }
    const float length = TrackLength(line);
    // Start the line at the start line, distances from there.
    std::size_t first = 0;
    // A start beyond one lap wraps round: 1250 m on a 1000 m track means 250 m.
    const float start = std::fmod(StartDistance, length);
    while (first + 1 < line.size() && line[first + 1].distance <= start)
        ++first;
    std::rotate(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(first), line.end());
    // Samples that came before the start now lie at the end of the lap and gain a full length.
    // With length 1000 and base 250, the old 0 becomes 750, so distances ascend again, as SampleAt
    // needs.
    const float base = line.front().distance;
    for (TrackSample& s : line)
        s.distance = s.distance >= base ? s.distance - base : s.distance + length - base;
    line_ = std::move(line);
    length_ = length;

    ComputeLimits();
    ComputeCamber();

    host::Node& root = GetHost().CreateNode("Track", &GetNode());
    BuildSurfaces(root);
    BuildMarks(root);
    BuildRoute(root);
}

// Works in three stages: the speed that grip allows at each sample, then what braking and
// acceleration allow between samples, then the limits. Cornering speed is the root of grip times
// gravity times radius: a grip of 1 and a 50 m radius give about 22 m/s. Zero curvature is left at
// MaxSpeedLimit, which also avoids dividing by it.
void TrackBuilder::ComputeLimits() {
    const std::size_t n = line_.size();
    auto step = [&](std::size_t i) { return host::Distance(line_[i].position, line_[(i + 1) % n].position); };
    grip_.assign(n, MaxSpeedLimit);
    for (std::size_t i = 0; i < n; ++i)
        if (line_[i].curvature != 0)
            grip_[i] =
                std::min(MaxSpeedLimit, std::sqrt(LateralGrip * Gravity / std::abs(line_[i].curvature)));
    // The plan: braking into each bend at Braking, and the quickest car's speed out of each one.
    // Twice round, so the stretch before the start line sees the bends after it.
    std::vector<float> brake = grip_, reach = grip_;
    for (int pass = 0; pass < 2; ++pass) {
        // Runs backwards because each speed depends on the next sample's: v² = next² + 2 · braking
        // · distance. With 20 m/s next, braking of 8 and a 2 m step, this sample may do about
        // 20.8. Testing before decrementing lets the unsigned index reach 0 without wrapping.
        for (std::size_t i = n; i-- > 0;) {
            const std::size_t j = (i + 1) % n;
            brake[i] = std::min(brake[i], std::sqrt(brake[j] * brake[j] + 2 * Braking * step(i)));
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            // The acceleration is looked up at the current speed. A negative value counts as none,
            // so the root never gets a negative argument from it.
            const float a = std::max(0.0f, Acceleration.Evaluate(reach[i]));
            reach[j] = std::min(grip_[j], std::sqrt(reach[i] * reach[i] + 2 * a * step(i)));
        }
    }
    limits_.assign(n, MaxSpeedLimit);
    // Bends get their grip speed raised by BendMargin. On straights a limit is set only where the
    // car could arrive faster than braking permits, and it is the braking speed cut by BrakeDepth:
    // 30 m/s at a depth of 0.1 becomes 27. Elsewhere MaxSpeedLimit stands.
    for (std::size_t i = 0; i < n; ++i) {
        if (line_[i].curvature != 0)
            limits_[i] = std::min(MaxSpeedLimit, grip_[i] * (1 + BendMargin));
        else if (brake[i] < reach[i])
            limits_[i] = brake[i] * (1 - BrakeDepth);
    }
}

void TrackBuilder::ComputeCamber() {
    const std::size_t n = line_.size();
    camber_.assign(n, 0);
    if (Camber <= 0) return;
    // Each tight bend's slope, faded linearly over CamberFade either side of it; where two fades
    // meet the steeper one holds.
    const auto count = static_cast<std::ptrdiff_t>(n);
    // The fade in samples: 20 m at a 2 m step is 10. Dividing by reach + 1 below leaves 1/11 of
    // the slope on the tenth sample, so it reaches zero one sample later.
    const std::ptrdiff_t reach = std::max<std::ptrdiff_t>(1, std::lround(CamberFade / SampleStep));
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const float kappa = line_[static_cast<std::size_t>(i)].curvature;
        if (kappa == 0 || 1 / std::abs(kappa) >= CamberBelowRadius) continue;
        const float slope = kappa > 0 ? Camber : -Camber;
        for (std::ptrdiff_t k = -reach; k <= reach; ++k) {
            // The remainder of a negative number is negative in C++, hence the second wrap: sample
            // 0 with k = -3 on 500 samples gives 497.
            const auto j = static_cast<std::size_t>(((i + k) % count + count) % count);
            const float s = slope * (1 - static_cast<float>(std::abs(k)) / static_cast<float>(reach + 1));
            // Compares sizes without sign, so a left and a right bend close together don't cancel
            // out; on a tie the value already there stays.
            if (std::abs(s) > std::abs(camber_[j])) camber_[j] = s;
        }
    }
}

float TrackBuilder::RoadHeight(std::size_t i, float lateral) const {
    if (camber_.empty() || camber_[i] == 0) return 0;
    // Pivoted on the inner edge, so the road never dips below the land.
    const float half = RoadWidth / 2;
    // Positive camber belongs to a right-hand bend and raises the left side. With a 12 m road and
    // a camber of 0.05 the right edge is at 0, the centre at 0.3 m and the left edge at 0.6 m.
    return camber_[i] > 0 ? camber_[i] * (half - lateral) : -camber_[i] * (half + lateral);
}

void TrackBuilder::BuildSurfaces(host::Node& root) {
    const std::size_t n = line_.size();
    const float half = RoadWidth / 2;
    const float outer = half + RunoffWidth;

    // Gravel outside the tight bends and a little beyond their exits; grass elsewhere.
    std::vector<char> gravelLeft(n, 0), gravelRight(n, 0);
    // Metres of gravel still to lay on the left and right sides after a tight bend.
    float leftLeft = 0, rightLeft = 0;
    // The second lap carries gravel across the seam when a bend ends just before the start line.
    for (std::size_t k = 0; k < 2 * n; ++k) {
        const std::size_t i = k % n;
        const float kappa = line_[i].curvature;
        const bool tight = kappa != 0 && 1 / std::abs(kappa) < GravelBelowRadius;
        // Positive curvature turns right, so its outside is the left. The count is refilled at
        // each tight sample and runs down only after the bend: 10 m at a 2 m step marks 5 more
        // samples.
        if (tight && kappa > 0) leftLeft = GravelAfter;
        if (tight && kappa < 0) rightLeft = GravelAfter;
        const float ds = SampleStep;
        if ((tight && kappa > 0) || leftLeft > 0) gravelLeft[i] = 1;
        if ((tight && kappa < 0) || rightLeft > 0) gravelRight[i] = 1;
        if (!(tight && kappa > 0)) leftLeft -= ds;
        if (!(tight && kappa < 0)) rightLeft -= ds;
    }

    // Copies its arguments into the returned function, which AddStrip calls after this one has
    // returned.
    auto edge = [&](float lateral, float up = 0) {
        return [=, this](std::size_t i) { return Edge{lateral, RoadHeight(i, lateral) + up}; };
    };
    // In lanes about 2 m wide: a cambered quad as wide as the road has a box as tall as the
    // camber, which every car body above it overlaps, and the physics then tests the body against
    // every such triangle each step.
    auto road = NewMesh();
    // A 12 m road gets 6 lanes of 2 m, an 11 m road 6 slightly narrower ones. Neighbouring lanes
    // compute their common edge with the same expression, so no crack opens between them.
    const int lanes = std::max(1, static_cast<int>(std::ceil(RoadWidth / 2)));
    for (int k = 0; k < lanes; ++k)
        AddStrip(*road, line_, edge(-half + RoadWidth * static_cast<float>(k) / static_cast<float>(lanes)),
                 edge(-half + RoadWidth * static_cast<float>(k + 1) / static_cast<float>(lanes)), Always);
    MeshNode(root, "Road", road, AsphaltMaterial, &AsphaltGround);

    auto grass = NewMesh();
    auto gravel = NewMesh();
    // The outer edge stays at 0 while the inner one follows the road, so the runoff slopes up to
    // meet a banked edge. The grass and gravel conditions are exact opposites, so each stretch
    // goes into one mesh and not both.
    AddStrip(*grass, line_, Fixed(-outer, 0), edge(-half), [&](std::size_t i) { return !gravelLeft[i]; });
    AddStrip(*grass, line_, edge(half), Fixed(outer, 0), [&](std::size_t i) { return !gravelRight[i]; });
    AddStrip(*gravel, line_, Fixed(-outer, 0), edge(-half),
             [&](std::size_t i) { return gravelLeft[i] != 0; });
    AddStrip(*gravel, line_, edge(half), Fixed(outer, 0), [&](std::size_t i) { return gravelRight[i] != 0; });
    MeshNode(root, "Grass", grass, GrassMaterial, &GrassGround);
    MeshNode(root, "Gravel", gravel, GravelMaterial, &GravelGround);

    // A barrier along both outer edges: inner face, top, outer face, 0.6 m thick.
    auto barrier = NewMesh();
    const float h = BarrierHeight;
    for (const float side : {-1.0f, 1.0f}) {
        const float in = side * outer, out = side * (outer + 0.6f);
        // Ordered left to right whichever side is being built; swapped edges would turn the left
        // barrier's faces inwards.
        const float l = std::min(in, out), r = std::max(in, out);
        AddStrip(*barrier, line_, Fixed(l, 0), Fixed(l, h), Always);
        AddStrip(*barrier, line_, Fixed(l, h), Fixed(r, h), Always);
        AddStrip(*barrier, line_, Fixed(r, h), Fixed(r, 0), Always);
    }
    // No ground is passed, so MeshNode adds no collider; the one added here makes the walls solid
    // without making them a ground surface.
    host::Node& walls = MeshNode(root, "Barriers", barrier, BarrierMaterial, nullptr);
    walls.AddComponent<host::MeshCollider>()->SetSharedMesh(barrier);

    // The land around and inside the track, a little below it.
    host::Vector3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    for (const TrackSample& s : line_) {
        lo = {std::min(lo.x, s.position.x), 0, std::min(lo.z, s.position.z)};
        hi = {std::max(hi.x, s.position.x), 0, std::max(hi.z, s.position.z)};
    }
    const float margin = outer + 200;
    host::Node& land = GetHost().CreateNode("Land", &root);
    // The 3 cm drop keeps the plane from sharing a height with the grass and gravel laid over it.
    land.SetPosition({(lo.x + hi.x) / 2, -0.03f, (lo.z + hi.z) / 2});
    land.AddComponent<host::PlaneCollider>();
    land.AddComponent<Zorvan::ObjectGroundEntity>()->GroundConfig = GrassGround;
    // Only this child is scaled, which leaves the collider's node at its own size. Dividing by 10
    // takes the plane mesh to be 10 m across.
    host::Node& landVisual = GetHost().CreateNode("Visual", &land);
    landVisual.SetLocalScale({(hi.x - lo.x + 2 * margin) / 10, 1, (hi.z - lo.z + 2 * margin) / 10});
    auto* renderer = landVisual.AddComponent<host::MeshRenderer>();
    renderer->MeshAsset.SetKey("mesh:plane");
    renderer->MaterialAssets.push_back(GrassMaterial);
}

void TrackBuilder::BuildMarks(host::Node& root) {
    const float half = RoadWidth / 2;
    auto edge = [&](float lateral, float up) {
        return [=, this](std::size_t i) { return Edge{lateral, RoadHeight(i, lateral) + up}; };
    };
    auto lines = NewMesh();
    // Marks are stacked by height so that overlapping ones don't share a plane: edge lines at 4
    // mm, start and grid paint at 6 mm, kerbs at 8 mm. In bends the kerbs therefore cover the edge
    // lines.
    AddStrip(*lines, line_, edge(-half + 0.3f, 0.004f), edge(-half + 0.45f, 0.004f), Always);
    AddStrip(*lines, line_, edge(half - 0.45f, 0.004f), edge(half - 0.3f, 0.004f), Always);
    // Kerbs in the bends, in alternating blocks; the white ones go with the lines.
    auto kerbs = NewMesh();
    auto bend = [&](std::size_t i) { return line_[i].curvature != 0; };
    for (const float side : {-1.0f, 1.0f}) {
        // One metre wide, just inside the road's edge. a is the left edge on both sides, which
        // keeps the faces upwards.
        const float a = side < 0 ? -half : half - 1, b = side < 0 ? -half + 1 : half;
        AddStrip(*kerbs, line_, edge(a, 0.008f), edge(b, 0.008f),
                 [&](std::size_t i) { return bend(i) && i % 2 == 0; });
        AddStrip(*lines, line_, edge(a, 0.008f), edge(b, 0.008f),
                 [&](std::size_t i) { return bend(i) && i % 2 == 1; });
    }
    MeshNode(root, "Kerbs", kerbs, KerbMaterial, nullptr);

    // The start line across the road and a bar at the front of each grid box.
    auto paint = [&](const host::Vector3& at, const host::Vector3& forward, float across, float along) {
        const host::Vector3 right = host::Cross(host::Vector3::Up(), forward).Normalized();
        // The mesh already holds the edge lines and white kerbs, so indices start from its current
        // size.
        const int b = static_cast<int>(lines->vertices.size());
        const host::Vector3 f = forward * (along / 2), r = right * (across / 2), up{0, 0.006f, 0};
        lines->vertices.insert(lines->vertices.end(),
                               {at - r - f + up, at - r + f + up, at + r + f + up, at + r - f + up});
        lines->normals.insert(lines->normals.end(), 4, host::Vector3::Up());
        lines->uv.insert(lines->uv.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        lines->triangles.insert(lines->triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    };
    paint(line_.front().position, line_.front().forward, RoadWidth, 1);
    for (int k = 0; k < GridSlots; ++k) {
        // Where RaceGrid puts slot k: that far back along the line, to one side.
        const float back =
            Zorvan::RaceGrid::FirstSlot + Zorvan::RaceGrid::SlotSpacing * static_cast<float>(k);
        // Counts back from the end of the lap: 30 m back on a 1000 m track is 970. The remainder
        // keeps a grid longer than the track in range.
        const TrackSample& s = SampleAt(length_ - std::fmod(back, length_));
        const float side = k % 2 == 0 ? -Zorvan::RaceGrid::SlotOffset : Zorvan::RaceGrid::SlotOffset;
        paint(s.position + s.right * side + s.forward * 2.6f, s.forward, 2.6f, 0.25f);
    }
    // Comes last because the kerb blocks, start line and grid bars all add to this mesh.
    MeshNode(root, "Lines", lines, LineMaterial, nullptr);
}

// Returns the last sample at or before the distance, without interpolating; a distance past the
// end gives the last sample. The line must not be empty and its distances must ascend.
const TrackSample& TrackBuilder::SampleAt(float distance) const {
    std::size_t i = 0;
    while (i + 1 < line_.size() && line_[i + 1].distance <= distance)
        ++i;
    return line_[i];
}

void TrackBuilder::BuildRoute(host::Node& root) {
    const std::size_t n = line_.size();
    // Distance to the next bend ahead and from the last one behind, for the overtaking room.
    std::vector<float> ahead(n, 0), behind(n, 0);
    float run = 1e9f;
    // Two laps backwards: the first may reach the end of the line before meeting a bend, and the
    // second overwrites those values with the distance across the seam. On a line with no bends
    // they simply stay huge.
    for (std::size_t k = 2 * n; k-- > 0;) {
        const std::size_t i = k % n;
        run = line_[i].curvature != 0 ? 0 : run + SampleStep;
        ahead[i] = run;
    }
    run = 1e9f;
    for (std::size_t k = 0; k < 2 * n; ++k) {
        const std::size_t i = k % n;
        run = line_[i].curvature != 0 ? 0 : run + SampleStep;
        behind[i] = run;
    }
    // Half the road less 1.5 m: 4.5 m on a 12 m road, and none on one of 3 m or less.
    const float room = std::max(0.0f, RoadWidth / 2 - 1.5f);

    // Every waypoint is in place before the route wakes and reads them.
    host::Host::AwakeBatch batch(GetHost());
    host::Node& node = GetHost().CreateNode("Route", &root);
    auto* path = node.AddComponent<Zorvan::AIPath>();
    path->LoopedPath = true;
    path->MaxSpeedLimit = MaxSpeedLimit;
    path->AIConfigAsset = AIConfigAsset;
    // Samples per waypoint: 10 m spacing at a 2 m step is 5. The minimum of 1 keeps the loop below
    // advancing.
    const int every = std::max(1, static_cast<int>(std::lround(WaypointSpacing / SampleStep)));
    for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(every)) {
        host::Node& point = GetHost().CreateNode("Waypoint", &node);
        point.SetPosition(line_[i].position + host::Vector3{0, RoadHeight(i, 0), 0});
        float zone = 0;
        // Both distances together give the straight's length. The room grows with the tighter
        // margin: 35 m after a bend, with OvertakeAfter 20, OvertakeFade 30 and the next bend far
        // off, gives 15 / 30, so half the room. Negative margins clamp to none.
        if (ahead[i] + behind[i] >= OvertakeStraight)
            zone = room * host::Mathf::Clamp01(
                              std::min(behind[i] - OvertakeAfter, ahead[i] - OvertakeBefore) / OvertakeFade);
        // The slower of this waypoint's limit and the next one's, so no stretch between runs over.
        const std::size_t next = std::min(n, i + static_cast<std::size_t>(every));
        float limit = limits_[i];
        // Takes the lowest limit from this sample up to, but not including, the next waypoint's,
        // so a slow sample between two waypoints isn't skipped.
        for (std::size_t j = i; j < next; ++j)
            limit = std::min(limit, limits_[j]);
        path->Waypoints.emplace_back(&point, zone, zone, limit);
    }
    route_ = path;

    // Spaced evenly from the start line, each moved back to the nearest earlier sample: 4 on a
    // 1000 m track fall near 0, 250, 500 and 750.
    for (int k = 0; k < Checkpoints; ++k) {
        const float d = length_ * static_cast<float>(k) / static_cast<float>(Checkpoints);
        const TrackSample& at = SampleAt(d);
        host::Node& gate = GetHost().CreateNode("Checkpoint " + std::to_string(k), &root);
        gate.SetPosition(at.position);
        gate.SetRotation(host::Quaternion::LookRotation(at.forward));
        auto* box = gate.AddComponent<host::BoxCollider>();
        box->IsTrigger = true;
        // Spans the road and both runoffs, so a car that runs wide still passes through. The
        // rotation above puts the 6 m depth along the track, and the centre at 2 m rests the 4 m
        // high box on the line.
        box->Size = {RoadWidth + 2 * RunoffWidth, 4, 6};
        box->Center = {0, 2, 0};
        gate.AddComponent<Zorvan::RaceCheckpoint>()->Index = k;
    }
}

}  // namespace content
