#include "content/BodyDamage.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "content/BodyModel.h"
#include "content/BodyPanel.h"
#include "content/CarBody.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/MeshCollider.h"
#include "host/render/ParticleEmitter.h"

namespace content {

namespace {

std::vector<host::Node*> PartNodes(const BodyModel& model, host::Node& root) {
    std::vector<host::Node*> nodes(model.parts.size(), nullptr);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const BodyPart& part = model.parts[i];
        host::Node* up = part.parent >= 0 ? nodes[static_cast<std::size_t>(part.parent)] : &root;
        for (std::size_t c = 0; up && c < up->ChildCount() && !nodes[i]; ++c)
            if (up->GetChild(c).Name() == part.name) nodes[i] = &up->GetChild(c);
    }
    return nodes;
}

void MakeGlass(const BodyDamage& d, const BodyPart& part, host::Host& host, host::Node& node) {
    if (node.GetComponent<Zorvan::GlassDO>()) return;
    host::Node& shardsNode = host.CreateNode("Shards", &node);
    shardsNode.SetLocalPosition(part.mesh->bounds.center);
    auto* shards = shardsNode.AddComponent<host::ParticleEmitter>();
    shards->BurstCount = 60;
    shards->Shape = host::EmitterShape::Sphere;
    shards->ShapeRadius = 0.3f;
    shards->StartSpeedMin = 0.5f;
    shards->StartSpeedMax = 2.5f;
    shards->StartSizeMin = 0.015f;
    shards->StartSizeMax = 0.04f;
    shards->StartLifetimeMin = 0.8f;
    shards->StartLifetimeMax = 1.6f;
    shards->GravityModifier = 1;
    shards->StartColor = {0.75f, 0.85f, 0.9f, 0.8f};
    auto* glass = node.AddComponent<Zorvan::GlassDO>();
    glass->Health = d.GlassHealth;
    glass->BrokenGlassMaterial = d.BrokenGlassMaterial;
    glass->DestroyClip = d.GlassClip;
    glass->ShardsParticles = shards;
}

// The panel's outermost points along 26 directions (the faces, edges and corners of a cube): a
// hull close to the panel's own for the moments it hangs or lies on the road, which Bullet builds
// in microseconds instead of the milliseconds the panel's thousands of points take in the frame
// it comes loose.
std::shared_ptr<host::Mesh> CoarseHull(const host::Mesh& panel) {
    std::vector<host::Vector3> points;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (x == 0 && y == 0 && z == 0) continue;
                const host::Vector3 d{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
                const host::Vector3* best = nullptr;
                for (const host::Vector3& v : panel.vertices)
                    if (!best || host::Dot(v, d) > host::Dot(*best, d)) best = &v;
                if (best && std::find(points.begin(), points.end(), *best) == points.end())
                    points.push_back(*best);
            }
    auto hull = std::make_shared<host::Mesh>();
    hull->name = panel.name + "Hull";
    // A collider's mesh has triangles; its convex hull reads only the points.
    std::vector<int> fan;
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
        fan.insert(fan.end(), {0, i, i + 1});
    hull->SetVertices(std::move(points));
    hull->SetTriangles(std::move(fan));
    hull->RecalculateBounds();
    return hull;
}

void MakePanel(const BodyDamage& d, const BodyPart& part, host::Node& node) {
    if (node.GetComponent<Zorvan::DetachableObject>()) return;
    const host::Bounds b = part.mesh->bounds;
    // A hidden hull for when it hangs or lies on the road, on a node of its own: the panel's
    // renderer would lend it its dented mesh.
    host::Node& hullNode = node.GetHost().CreateNode("Hull", &node);
    hullNode.SetLayer(node.Layer());
    auto* collider = hullNode.AddComponent<host::MeshCollider>();
    collider->Convex = true;
    collider->SetSharedMesh(CoarseHull(*part.mesh));
    collider->SetEnabled(false);

    auto* panel = node.AddComponent<Zorvan::DetachableObject>();
    panel->Mass = part.panel == PanelKind::Bumper ? 6.0f : part.panel == PanelKind::Door ? 18.0f : 12.0f;
    panel->LooseForce = part.panel == PanelKind::Bumper ? d.BumperLooseForce : d.PanelLooseForce;
    panel->BreakForce = d.PanelBreakForce;
    panel->AngularDrag = 0.5f;
    // Sampled at its middle and at both ends of its long side.
    const bool wide = b.Size().x >= b.Size().z;
    const host::Vector3 along =
        wide ? host::Vector3{b.extents.x * 0.8f, 0, 0} : host::Vector3{0, 0, b.extents.z * 0.8f};
    panel->DamageCheckPoints = {b.center, b.center - along, b.center + along};
    if (part.hinged) {
        Zorvan::PartJoint joint;
        joint.hingeAnchor = part.hingePoint;
        joint.hingeAxis = part.hingeAxis;
        joint.useLimits = true;
        joint.minLimit = part.panel == PanelKind::Door ? -75.0f : -80.0f;
        joint.maxLimit = part.panel == PanelKind::Door ? 75.0f : 80.0f;
        joint.bounciness = 0.2f;
        joint.useSpring = true;
        joint.springDamper = 2;
        panel->Joints = {joint};
    } else {
        // A bumper hangs from either end before it comes off.
        Zorvan::PartJoint left, right;
        left.hingeAnchor = {b.Min().x, b.center.y, b.center.z};
        right.hingeAnchor = {b.Max().x, b.center.y, b.center.z};
        for (Zorvan::PartJoint* j : {&left, &right}) {
            j->hingeAxis = {0, 0, 1};
            j->useLimits = true;
            j->minLimit = -60;
            j->maxLimit = 60;
        }
        panel->Joints = {left, right};
    }
}

}  // namespace

void BodyDamage::Dress() {
    const auto* body = GetNode().GetComponent<CarBody>();
    host::Node* built = GetNode().Find("BuiltBody");
    if (!body || !body->Model() || !built) return;
    const BodyModel& model = *body->Model();
    const std::vector<host::Node*> nodes = PartNodes(model, *built);
    // The new parts wake once their settings are in.
    host::Host::AwakeBatch batch(GetHost());
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const BodyPart& part = model.parts[i];
        if (!nodes[i] || !part.mesh) continue;
        if (part.role == PartRole::Glass)
            MakeGlass(*this, part, GetHost(), *nodes[i]);
        else if (part.role == PartRole::Panel)
            MakePanel(*this, part, *nodes[i]);
    }
}

}  // namespace content
