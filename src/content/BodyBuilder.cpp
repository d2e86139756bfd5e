/*
 * Builds a vehicle body as a list of parts from a set of parameters and puts those parts on scene
 * nodes. Build corrects the parameters, places the wheels, calls the builder for the style and
 * then merges the still cabin pieces. BuildBody returns a one-off model, while BodyCache keeps its
 * models by key and shares equal parts between them. InstantiateBody makes a node for each part,
 * and DressBody and DressBodyBranch find existing nodes by name and dress those. These three walk
 * the list in order, so a parent must stand before its children.
 */
#include "content/BodyBuilder.h"

#include <algorithm>
#include <vector>

#include "content/BodyLamp.h"
#include "content/BodyPanel.h"
#include "content/BodyPieces.h"
#include "feedback/LightObject.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/MeshCollider.h"
#include "host/render/MeshRenderer.h"

namespace content {

namespace {

// Values a builder can work with, whatever was asked: problems are reported, not built.
BodyParams Clamped(BodyParams p) {
    const BodyParams d = StyleDefaults(p.Style);
    auto clamp = [](float& v, float lo, float hi, float fallback) {
        // A value out of range is replaced by the style's default, not pulled to the nearest
        // limit: a length of 20 becomes d.Length, not 12. NaN fails both comparisons and so falls
        // back too.
        v = (v >= lo && v <= hi) ? v : fallback;
    };
    clamp(p.Length, 1.5f, 12, d.Length);
    clamp(p.Width, 0.5f, 3, d.Width);
    clamp(p.Height, 0.8f, 4, d.Height);
    clamp(p.GroundClearance, 0.05f, 0.8f, d.GroundClearance);
    clamp(p.WheelRadius, 0.15f, 0.8f, d.WheelRadius);
    clamp(p.WheelWidth, 0.08f, 0.6f, d.WheelWidth);
    clamp(p.SuspensionTravel, 0.02f, 0.4f, d.SuspensionTravel);
    clamp(p.Boxiness, 1.5f, 10, d.Boxiness);
    clamp(p.RoofDrop, 0, 0.5f, d.RoofDrop);
    clamp(p.GlassArea, 0.15f, 0.6f, d.GlassArea);
    clamp(p.WindscreenRake, 15, 80, d.WindscreenRake);
    clamp(p.RearWindowRake, 12, 90, d.RearWindowRake);
    p.Spokes = std::clamp(p.Spokes, 3, 12);
    if (p.Doors != 2 && p.Doors != 4) p.Doors = d.Doors;
    // These two styles skip the track, axle and cabin checks below.
    if (p.Style == BodyStyle::Motorbike || p.Style == BodyStyle::Trailer) return p;
    // Width has been settled by now, so the track is held against the corrected width, and the
    // default is cut to it as well.
    clamp(p.Track, 0.8f, p.Width, std::min(d.Track, p.Width));
    // The rear axle must stay at least 0.2 m ahead of the tail, and the front overhang must exceed
    // the wheel radius by 0.1 m. With a length of 4, an overhang of 0.9 and a wheelbase of 3, 3.9
    // is more than 3.8, so both are replaced by the style's values scaled to this length.
    if (p.FrontOverhang + p.Wheelbase > p.Length - 0.2f || p.FrontOverhang < p.WheelRadius + 0.1f) {
        p.Wheelbase = d.Wheelbase * p.Length / d.Length;
        p.FrontOverhang = d.FrontOverhang * p.Length / d.Length;
    }
    if (!BodyParamsProblems(p).empty()) {  // the cabin does not fit: the style's proportions
        p.BonnetLength = d.BonnetLength * p.Length / d.Length;
        p.BootLength = d.BootLength * p.Length / d.Length;
        p.WindscreenRake = d.WindscreenRake;
        p.RearWindowRake = d.RearWindowRake;
        p.GlassArea = d.GlassArea;
    }
    return p;
}

// Puts z = 0 midway between the axles, so a wheelbase of 2.6 gives wheels at 1.3 and -1.3. Centres
// sit one radius up, which puts the bottom of each wheel at y = 0.
void PlaceWheels(BodyModel& model) {
    const BodyParams& p = model.params;
    auto spot = [&](std::string name, float x, float z, float steer) {
        WheelSpot w;
        w.name = std::move(name);
        w.centre = {x, p.WheelRadius, z};
        w.radius = p.WheelRadius;
        w.width = p.WheelWidth;
        w.travel = p.SuspensionTravel;
        w.droop = p.SuspensionTravel;
        w.maxSteer = steer;
        w.left = x < 0;
        model.wheels.push_back(std::move(w));
    };
    const float zf = p.Wheelbase / 2, zr = -p.Wheelbase / 2, x = p.Track / 2;
    if (p.Style == BodyStyle::Motorbike) {
        spot("Front", 0, zf, 30);
        spot("Rear", 0, zr, 0);
    } else if (p.Style == BodyStyle::Trailer) {
        // Both trailer wheels share one axle slightly behind the origin, in proportion to length:
        // 2.6 m gives z = -0.1.
        spot("Left", -x, -0.1f * p.Length / 2.6f, 0);
        spot("Right", x, -0.1f * p.Length / 2.6f, 0);
    } else {
        spot("FrontLeft", -x, zf, 38);
        spot("FrontRight", x, zf, 38);
        spot("RearLeft", -x, zr, 0);
        spot("RearRight", x, zr, 0);
    }
}

}  // namespace

namespace {

void Append(host::Mesh& to, const host::Mesh& from) {
    // Taken before the vertices are added, because the incoming indices count from zero in their
    // own mesh. With 100 vertices already here, index 3 becomes 103.
    const int base = static_cast<int>(to.vertices.size());
    to.vertices.insert(to.vertices.end(), from.vertices.begin(), from.vertices.end());
    to.normals.insert(to.normals.end(), from.normals.begin(), from.normals.end());
    to.uv.insert(to.uv.end(), from.uv.begin(), from.uv.end());
    for (int index : from.triangles)
        to.triangles.push_back(base + index);
    to.RecalculateBounds();
}

// The pieces of a cabin that never move and look alike are one mesh, one draw; the others keep
// their nodes (by name, for whatever sits on them) without a mesh.
void MergeCabin(BodyModel& model) {
    // Pieces can be joined without transforming vertices only if they have no offset or turn of
    // their own. The size checks keep normals and texture coordinates parallel to the vertices
    // after appending.
    const auto still = [](const BodyPart& p) {
        return p.role == PartRole::Cabin && p.mesh && p.position == host::Vector3::Zero() &&
               p.rotation == host::Quaternion::Identity() &&
               p.mesh->normals.size() == p.mesh->vertices.size() &&
               p.mesh->uv.size() == p.mesh->vertices.size();
    };
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        BodyPart& part = model.parts[i];
        if (!still(part)) continue;
        // Looks for the first earlier piece with the same parent and the same material object.
        // Pieces already merged away have lost their mesh, so they fail the test and can't be
        // chosen as a target.
        for (std::size_t k = 0; k < i; ++k) {
            BodyPart& into = model.parts[k];
            if (!still(into) || into.parent != part.parent || into.material != part.material) continue;
            Append(*into.mesh, *part.mesh);
            part.mesh = nullptr;
            part.material = nullptr;
            break;
        }
    }
}

std::shared_ptr<BodyModel> Build(const BodyParams& params) {
    auto model = std::make_shared<BodyModel>();
    model->params = Clamped(ResolveBodyParams(params));
    PlaceWheels(*model);
    switch (model->params.Style) {
        case BodyStyle::Motorbike:
            BuildMotorbike(*model);
            break;
        case BodyStyle::Trailer:
            BuildTrailer(*model);
            break;
        default:
            BuildCar(*model);
            break;
    }
    // The merge changes meshes in place, so it has to happen before a caller shares them with
    // other bodies.
    MergeCabin(*model);
    return model;
}

// Everything but the name, which only tells people apart.
bool SameMaterial(const host::Material& a, const host::Material& b) {
    return a.Color == b.Color && a.MainTexture == b.MainTexture &&
           a.AssignedTexture() == b.AssignedTexture() && a.TextureScale == b.TextureScale &&
           a.TextureOffset == b.TextureOffset && a.EmissionColor == b.EmissionColor && a.Mode == b.Mode &&
           a.Cutoff == b.Cutoff && a.Smoothness == b.Smoothness && a.ClearCoat == b.ClearCoat &&
           a.DoubleSided == b.DoubleSided && a.Colors == b.Colors && a.Floats == b.Floats;
}

}  // namespace

std::shared_ptr<const BodyModel> BuildBody(const BodyParams& params) {
    auto model = Build(params);
    // This pool is a temporary: equal meshes and materials are shared within this one body, but
    // not with those of another call.
    BodyParts().Share(*model);
    return model;
}

// The first mesh of each geometry becomes the one handed out for later equals. Null stays null, so
// merged cabin pieces remain without a mesh.
std::shared_ptr<host::Mesh> BodyParts::Find(const std::shared_ptr<host::Mesh>& mesh) {
    if (!mesh) return mesh;
    for (const auto& known : meshes_)
        if (known == mesh || host::SameGeometry(*known, *mesh)) return known;
    meshes_.push_back(mesh);
    return mesh;
}

std::shared_ptr<host::Material> BodyParts::Find(const std::shared_ptr<host::Material>& material) {
    if (!material) return material;
    for (const auto& known : materials_)
        if (known == material || SameMaterial(*known, *material)) return known;
    materials_.push_back(material);
    return material;
}

void BodyParts::Share(BodyModel& model) {
    for (BodyPart& part : model.parts) {
        part.mesh = Find(part.mesh);
        part.material = Find(part.material);
        part.litMaterial = Find(part.litMaterial);
    }
}

std::shared_ptr<const BodyModel> BodyCache::Get(const BodyParams& params) {
    // The key comes from the resolved parameters before clamping, so requests that differ only in
    // rejected values can hold separate entries. Their equal meshes and materials are still shared
    // through parts_.
    const std::string key = BodyParamsKey(ResolveBodyParams(params));
    auto it = models_.find(key);
    if (it != models_.end()) return it->second;
    std::shared_ptr<const BodyModel> model = [&] {
        auto built = Build(params);
        parts_.Share(*built);
        return built;
    }();
    models_.emplace(key, model);
    return model;
}

namespace {

// Gives a part's node its meshes and materials, adding the components it lacks. A node copied from
// another body (a clone) has the components and their authored fields but none of the meshes set
// from code, so this also serves to dress a copy.
void Dress(const BodyPart& part, host::Node& node) {
    if (part.role == PartRole::Collider) {
        auto* collider = node.GetComponent<host::MeshCollider>();
        if (!collider) {
            collider = node.AddComponent<host::MeshCollider>();
            collider->Convex = true;  // a moving body collides with the hull; dents refit it
        }
        collider->SetSharedMesh(part.mesh);
        return;
    }
    if (part.mesh) {
        auto* filter = node.GetComponent<host::MeshFilter>();
        if (!filter) filter = node.AddComponent<host::MeshFilter>();
        // A filter that owns its mesh keeps it when the node is dressed again, and the renderer
        // below does the same with its materials.
        if (!filter->OwnsMesh()) filter->SetSharedMesh(part.mesh);
        auto* renderer = node.GetComponent<host::MeshRenderer>();
        if (!renderer) {
            renderer = node.AddComponent<host::MeshRenderer>();
            renderer->CastShadows = part.role != PartRole::Glass;
        }
        if (!renderer->OwnsMaterials()) renderer->SetSharedMaterial(part.material);
    }
    if (part.role == PartRole::Panel && !node.GetComponent<BodyPanel>()) {
        auto* panel = node.AddComponent<BodyPanel>();
        panel->Kind = part.panel;
        panel->Hinged = part.hinged;
        panel->HingePoint = part.hingePoint;
        panel->HingeAxis = part.hingeAxis;
    } else if (part.role == PartRole::Lamp) {
        // Type and colour are set only when the component is added, so a copy keeps its own
        // values.
        if (!node.GetComponent<BodyLamp>()) {
            auto* lamp = node.AddComponent<BodyLamp>();
            lamp->Type = part.light;
            lamp->LitColor = part.litColor;
        }
        // Built lamps fade; a copied body keeps its lamps but not their lit glass, made in code.
        auto* light = node.GetComponent<Zorvan::LightObject>();
        if (!light) {
            light = node.AddComponent<Zorvan::LightObject>();
            light->CarLightType = part.light;
            light->IsSoftSwitch = true;
            light->Health = 10;  // a lens breaks in a hit that only dents the panel around it
        }
        light->SetOnLightMaterial(part.litMaterial);
    }
}

}  // namespace

host::Node& InstantiateBody(host::Host& host, const BodyModel& model, host::Node& parent) {
    host::Node& root = host.CreateNode("BuiltBody", &parent);
    // On the vehicle's layer, so the body's collider is what the vehicle's masks expect.
    root.SetLayer(parent.Layer());
    std::vector<host::Node*> nodes;
    nodes.reserve(model.parts.size());
    for (const BodyPart& part : model.parts) {
        // The parent index points into the nodes made so far, which works because one node is
        // pushed for each part, in the same order. A negative index means the body's root.
        host::Node* up = part.parent >= 0 ? nodes[static_cast<std::size_t>(part.parent)] : &root;
        host::Node& node = host.CreateNode(part.name, up);
        node.SetLayer(parent.Layer());
        node.SetLocalPosition(part.position);
        node.SetLocalRotation(part.rotation);
        node.SetLayer(parent.Layer());
        nodes.push_back(&node);
        Dress(part, node);
    }
    return root;
}

// Follows the part tree down from the root by child name. A part whose node is not found leaves a
// null entry, so its descendants are skipped too.
void DressBody(const BodyModel& model, host::Node& root) {
    std::vector<host::Node*> nodes(model.parts.size(), nullptr);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const BodyPart& part = model.parts[i];
        host::Node* up = part.parent >= 0 ? nodes[static_cast<std::size_t>(part.parent)] : &root;
        host::Node* node = nullptr;
        // The first child with the name wins, so siblings need distinct names to be told apart.
        for (std::size_t c = 0; up && c < up->ChildCount() && !node; ++c)
            if (up->GetChild(c).Name() == part.name) node = &up->GetChild(c);
        nodes[i] = node;
        if (node) Dress(part, *node);
    }
}

// Dresses one top-level part and what hangs below it, with `node` standing in for that part
// whatever its own name is. Other top-level parts get null entries, which drops their branches. If
// the named part is entry 4, parts with parent 4 are sought under `node`, while those with parent
// 0 are passed over. The name of a nested part matches nothing.
void DressBodyBranch(const BodyModel& model, std::string_view part, host::Node& node) {
    std::vector<host::Node*> nodes(model.parts.size(), nullptr);
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const BodyPart& p = model.parts[i];
        host::Node* up = p.parent >= 0 ? nodes[static_cast<std::size_t>(p.parent)] : nullptr;
        host::Node* found = nullptr;
        if (p.parent < 0 && p.name == part) {
            found = &node;
        } else if (up) {
            for (std::size_t c = 0; c < up->ChildCount() && !found; ++c)
                if (up->GetChild(c).Name() == p.name) found = &up->GetChild(c);
        }
        nodes[i] = found;
        if (found) Dress(p, *found);
    }
}

}  // namespace content
