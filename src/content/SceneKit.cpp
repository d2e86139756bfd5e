/*
 * Assembles parts of generated scenes from nodes, colliders and two shared primitive meshes.
 * Blocks, paint and floors get their looks through Draw, which refers to mesh and material by key;
 * PaintDashes cuts a polyline into AddPaint calls, and AddGround adds a plane collider to an
 * AddFloor. AddRoute draws nothing: it builds a path with its waypoint nodes.
 */
#include "content/SceneKit.h"

#include <cmath>
#include <string>

#include "ai/AIPath.h"
#include "ai/WaypointData.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/render/MeshRenderer.h"

namespace content {

namespace {

// Height of the mark's middle: with the thickness below, paint reaches from 0.001 to 0.011 m.
constexpr float PaintHeight = 0.006f;  // m above the ground
constexpr float PaintThickness = 0.01f;

host::MeshRenderer& Draw(host::Node& node, std::string_view mesh, std::string_view material) {
    auto* r = node.AddComponent<host::MeshRenderer>();
    r->MeshAsset.SetKey(std::string(mesh));
    r->MaterialAssets.emplace_back();
    r->MaterialAssets.back().SetKey(std::string(material));
    return *r;
}

}  // namespace

host::Node& AddBlock(host::Host& h, host::Node& parent, std::string_view name, const host::Vector3& centre,
                     const host::Vector3& size, float yaw, std::string_view material) {
    host::Node& node = h.CreateNode(std::string(name), &parent);
    node.SetPosition(centre);
    node.SetRotation(host::Quaternion::Euler(0, yaw, 0));
    node.AddComponent<host::BoxCollider>()->Size = size;
    // Only this child is scaled. The returned node keeps its own scale, so whatever is parented to
    // it later isn't stretched by the block's size.
    host::Node& view = h.CreateNode("View", &node);
    view.SetLocalScale(size);
    Draw(view, "mesh:cube", material);
    return node;
}

host::Node& AddPaint(host::Host& h, host::Node& parent, const host::Vector3& centre, float width,
                     float length, float yaw, std::string_view material) {
    host::Node& node = h.CreateNode("Paint", &parent);
    // The height of `centre` is ignored; paint lies at one level everywhere.
    node.SetPosition({centre.x, PaintHeight, centre.z});
    node.SetRotation(host::Quaternion::Euler(0, yaw, 0));
    node.SetLocalScale({width, PaintThickness, length});
    Draw(node, "mesh:cube", material);
    return node;
}

// The pattern runs on round corners instead of restarting at each point. `period` must be above 0,
// or the inner loop would not advance.
void PaintDashes(host::Host& h, host::Node& parent, const std::vector<host::Vector3>& line, bool closed,
                 float width, float dash, float period, std::string_view material) {
    const std::size_t n = line.size();
    const std::size_t segments = closed ? n : n - 1;
    float carried = 0;  // metres of the period already walked before this segment
    // The n > 1 test also covers an empty open line, where n - 1 wraps round to a huge count.
    for (std::size_t k = 0; n > 1 && k < segments; ++k) {
        const host::Vector3 a = line[k];
        const host::Vector3 b = line[(k + 1) % n];
        const host::Vector3 d = b - a;
        const float length = std::hypot(d.x, d.z);
        // Repeated points have no direction and would divide by zero below.
        if (length <= 0) continue;
        const float yaw = std::atan2(d.x, d.z) * 57.29578f;
        // Starts before the segment by what was already walked. With dash 3 and period 5, a 12 m
        // segment gets dashes at 0-3, 5-8 and 10-12 and carries 2; the next one starts at -2 and
        // paints 0-1, the rest of the cut dash.
        for (float s = -carried; s < length; s += period) {
            const float from = std::max(0.0f, s);
            const float to = std::min(length, s + dash);
            // Drops pieces of up to a quarter dash, the slivers left where a corner cuts one.
            if (to - from > dash * 0.25f)
                AddPaint(h, parent, a + d * ((from + to) * 0.5f / length), width, to - from, yaw, material);
        }
        carried = std::fmod(carried + length, period);
    }
}

host::Node& AddFloor(host::Host& h, host::Node& parent, const host::Vector3& centre, float sizeX, float sizeZ,
                     std::string_view material) {
    host::Node& floor = h.CreateNode("Floor", &parent);
    floor.SetPosition(centre);
    floor.SetLocalScale({sizeX / 10, 1, sizeZ / 10});  // the plane mesh is 10 m square
    Draw(floor, "mesh:plane", material);
    return floor;
}

host::Node& AddGround(host::Host& h, host::Node& parent, const host::Vector3& centre, float sizeX,
                      float sizeZ, std::string_view material) {
    host::Node& ground = h.CreateNode("Ground", &parent);
    ground.AddComponent<host::PlaneCollider>();
    // `centre` moves only the drawn floor, and its height is dropped; the collider's node stays
    // where it was created.
    AddFloor(h, ground, {centre.x, 0, centre.z}, sizeX, sizeZ, material);
    return ground;
}

Zorvan::AIPath& AddRoute(host::Host& h, host::Node& parent, std::string_view name,
                         const std::vector<host::Vector3>& points, const std::vector<float>& limits,
                         bool looped, float zone, std::string_view config) {
    host::Host::AwakeBatch batch(h);  // the route wakes once all its waypoints stand
    host::Node& root = h.CreateNode(std::string(name), &parent);
    auto* path = root.AddComponent<Zorvan::AIPath>();
    path->LoopedPath = looped;
    path->AIConfigAsset.SetKey(std::string(config));
    // `limits` needs at least one entry per point, in the same order. Each waypoint gets `zone`
    // twice, once for each side.
    for (std::size_t k = 0; k < points.size(); ++k) {
        host::Node& w = h.CreateNode("Waypoint", &root);
        w.SetPosition(points[k]);
        path->Waypoints.emplace_back(&w, zone, zone, limits[k]);
    }
    return *path;
}

}  // namespace content
