/*
 * Simulates one crash and measures what it did to the car. RunCrash settles the car on its
 * springs, places an obstacle just ahead of it, copies the undamaged state, launches the car at a
 * set speed and then compares. The order matters: the obstacle's place comes from the settled car,
 * and part paths are taken while the parts still hang below it. ImpactProbe listens from the start
 * but records nothing until armed at launch. Picture runs last because it adds nodes and advances
 * the host, and Crash turns the finished report into text and an exit code.
 */
#include "app/Crash.h"

#include <cmath>
#include <cstdio>

#include "app/CarSession.h"
#include "app/ScriptedDriver.h"
#include "content/BodyDamage.h"
#include "content/BodyParams.h"
#include "content/CarBody.h"
#include "content/PrimitiveMeshes.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Diagnostics.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/Collision.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Resources.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/Material.h"
#include "host/render/MeshRenderer.h"
#include "vehicle/CarController.h"

namespace app {

namespace {

constexpr float kGap = 1.5f;  // m between the car's leading face and the obstacle at the start

// Walks up the parents and puts each name in front, leaving out the root itself: a Glass node
// under Door under the root gives "Door/Glass". A node that is not below the root yields its path
// from the top of its tree.
std::string PathBelow(const host::Node& node, const host::Node& root) {
    std::string path = node.Name();
    for (const host::Node* n = node.Parent(); n && n != &root; n = n->Parent())
        path = n->Name() + "/" + path;
    return path;
}

// Records the speed of the car's first contact.
class ImpactProbe final : public host::Component {
public:
    using host::Component::Component;
    // Negative means no contact recorded yet, so a real contact at speed 0 still counts as the
    // first.
    float speed = -1;
    // Stays false while the car settles, so touching the ground then is not taken for the impact.
    bool armed = false;
    void OnCollisionEnter(const host::Collision& collision) override {
        if (getenv("CRASH_DEBUG"))
            std::fprintf(stderr, "contact %s rel %.2f imp %.1f n=%zu\n",
                         collision.node ? collision.node->Name().c_str() : "?",
                         collision.relativeVelocity.Magnitude(), collision.impulse.Magnitude(),
                         collision.ContactCount());
        // Later contacts leave the value alone; it is the relative speed in m/s, turned into km/h
        // for the report.
        if (armed && speed < 0) speed = collision.relativeVelocity.Magnitude();
    }
};

// Builds an obstacle from a collider and a separate child for its look. The size goes to the
// collider on the unscaled parent and, as a scale, to the child, so it is not applied twice. The
// collider is a box whatever the primitive, so the pole is drawn round but hit as a square post.
host::Node& StaticBox(host::Host& h, const char* name, const host::Vector3& at, const host::Vector3& size,
                      const char* primitive) {
    host::Node& node = h.CreateNode(name);
    node.SetPosition(at);
    auto* box = node.AddComponent<host::BoxCollider>();
    box->Size = size;
    host::Node& look = h.CreateNode("Look", &node);
    look.SetLocalScale(size);
    look.AddComponent<host::MeshFilter>()->SetSharedMesh(content::MakePrimitive(primitive));
    look.AddComponent<host::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<host::Material>(host::Color{0.55f, 0.55f, 0.52f, 1}));
    return node;
}

// Sets up a renderer, a sun and a camera in the host that ran the crash, then runs two frames and
// saves the pixels. Those frames advance the host, so anything to be measured must be read before
// this call.
bool Picture(host::Host& h, const host::Node& car, const std::filesystem::path& out) {
    engine::RenderOptions ro;
    ro.kind = engine::RendererKind::Gl;
    ro.width = 1280;
    ro.height = 720;
    engine::Renderer* renderer = engine::InstallRenderer(h, ro);
    if (!renderer) {
        std::fprintf(stderr, "zorvan crash: no OpenGL for the picture\n");
        return false;
    }
    host::Node& sun = h.CreateNode("CrashSun");
    sun.SetRotation(host::Quaternion::Euler(50, -35, 0));
    auto* light = sun.AddComponent<host::Light>();
    light->Type = host::LightType::Directional;
    light->Intensity = 1.1f;
    host::Node& eye = h.CreateNode("CrashCamera");
    auto* camera = eye.AddComponent<host::Camera>();
    camera->FieldOfView = 35;
    camera->Depth = 100;
    // From the front right, a little above: the nose, the right flank and the bonnet at once.
    const host::Vector3 target = car.Position() + host::Vector3{0, 0.6f, 0};
    // The offset turns with the car: 3.5 m to its right, 2.2 m up and 5.5 m ahead of a point 0.6 m
    // above its origin. The same side is therefore shown whichever way the crash left it facing.
    eye.SetPosition(target + car.Rotation() * host::Vector3{3.5f, 2.2f, 5.5f});
    eye.LookAt(target);
    h.Frame(1.0f / 60);
    h.Frame(1.0f / 60);
    engine::Image image;
    std::string error;
    if (!renderer->ReadPixels(image) || !engine::WritePng(image, out, error)) {
        std::fprintf(stderr, "zorvan crash: %s: %s\n", out.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool RunCrash(const GameOptions& game, const CrashOptions& o, CrashReport& report) {
    // The range test is written as a negation so that a NaN speed fails it too. The angle may be
    // any finite number, as it is only a rotation.
    if (!(o.speed >= 0 && o.speed <= 400) || !std::isfinite(o.angle) ||
        (o.into != "wall" && o.into != "car" && o.into != "pole")) {
        std::fprintf(stderr,
                     "zorvan crash: --speed is 0..400 km/h, --angle a number, --into wall, car or pole\n");
        return false;
    }
    // The car heads along -x turned by the angle, and moves along +z into the obstacle.
    const host::Quaternion heading = host::Quaternion::Euler(0, -o.angle, 0);
    // The yaw is the negated angle, so 90 points the nose along -x and turns the right side
    // towards +z, the direction of travel.
    CarSession session(game, "test_ground", o.car, "crash", CarSession::Pose{{0, 0.3f, 0}, heading});
    if (!session.Ok()) return false;
    host::Host& h = session.Host();
    Zorvan::CarController& car = session.Car();
    host::Node& root = car.GetNode();
    auto* damage = root.GetComponent<Zorvan::VehicleDamageController>();
    if (!damage) {
        std::fprintf(stderr, "zorvan crash: '%s' has no VehicleDamageController\n",
                     engine::Printable(o.car).c_str());
        return false;
    }
    if (!o.body.empty()) {
        content::BodyParams params;
        const auto style = host::EnumFromName<content::BodyStyle>(o.body);
        if (!style) {
            std::fprintf(stderr, "zorvan crash: no body style '%s'\n", engine::Printable(o.body).c_str());
            return false;
        }
        // The template's own look goes; the built body takes its place before anything starts.
        // A car already on a body of that style keeps it; one of another style sets it aside
        // (its wheels' tyres too) so the new body builds afresh.
        auto* own = root.GetComponent<content::CarBody>();
        // Keeping needs both an existing CarBody and the same style. With keep true the loop below
        // does not run and no new body is added.
        const bool keep = own && own->Params.Style == *style;
        // Old looks are renamed as well as switched off, which frees the names Body and BuiltBody
        // for the new one. A child called BuiltBody is touched only when the car already had a
        // CarBody.
        for (std::size_t i = 0; i < root.ChildCount() && !keep; ++i) {
            host::Node& child = root.GetChild(i);
            if (child.Name() == "Body" || (own && child.Name() == "BuiltBody")) {
                child.SetName("FormerBody");
                child.SetActive(false);
            }
            if (host::Node* view = own ? child.Find("View") : nullptr)
                for (std::size_t k = 0; k < view->ChildCount(); ++k)
                    if (view->GetChild(k).Name().rfind("Wheel", 0) == 0) view->GetChild(k).SetActive(false);
        }
        params.Style = *style;
        if (!keep) {
            // The batch spans both adding the body and setting Params, so the two belong to one
            // scope; keep them together.
            host::Host::AwakeBatch batch(h);
            root.AddComponent<content::CarBody>()->Params = params;
        }
        // A template without its own dressing gets one that dresses at once, as the controller
        // on the template starts before any component added now.
        if (!root.GetComponent<content::BodyDamage>()) root.AddComponent<content::BodyDamage>()->Dress();
    }
    // Added before settling but still unarmed, so it can print debug contacts without recording a
    // speed.
    auto* probe = root.AddComponent<ImpactProbe>();
    // Must come before the measuring below, which uses the height and position the car has come to
    // rest at.
    for (int i = 0; i < 50; ++i)  // settle on the springs
        session.Step();

    // How far the car reaches along +z from its centre.
    float reach = 0;
    // Takes the largest world z of the deformable vertices, so the reach follows the heading:
    // about half the length nose or tail first, about half the width at 90 degrees.
    for (const Zorvan::DamageMeshData& entry : damage->DamageableMeshes)
        if (entry.Transform)
            for (const host::Vector3& v : entry.Verts)
                reach = std::max(reach, entry.Transform->TransformPoint(v).z - root.Position().z);
    // Used when no mesh vertex lies ahead of the root, for instance when there are no deformable
    // meshes.
    if (reach <= 0) reach = 2.5f;
    // With the root at z 0 and a reach of 2.2 m the obstacle line is at 3.7 m.
    const float front = root.Position().z + reach + kGap;
    host::Node* obstacle = nullptr;
    if (o.into == "wall") {
        // The wall is 1 m thick, so moving its centre back by 0.5 m puts its near face exactly on
        // the line. The pole does the same with half of 0.3 m.
        obstacle = &StaticBox(h, "Wall", {root.Position().x, 1, front + 0.5f}, {12, 2, 1}, "cube");
    } else if (o.into == "pole") {
        obstacle = &StaticBox(h, "Pole", {root.Position().x, 2, front + 0.15f}, {0.3f, 4, 0.3f}, "cylinder");
    } else {
        // The same car parked across the way, so it is hit in its side.
        host::Node* other =
            host::Instantiate(h, o.car, host::Vector3{root.Position().x, root.Position().y, front + 1.0f},
                              host::Quaternion::Euler(0, 90, 0));
        // Here the line lies 1 m before the other car's centre, so the actual gap depends on how
        // wide that car is.
        obstacle = other;
        if (!other) {
            std::fprintf(stderr, "zorvan crash: cannot place the other car\n");
            return false;
        }
        // The parked car gets a driver of its own that holds the handbrake and presses no pedal.
        if (auto* otherCar = other->GetComponent<Zorvan::CarController>()) {
            auto* still = other->AddComponent<ScriptedDriver>();
            still->Inputs.brakeReverse = 0;
            still->Inputs.handBrake = true;
            otherCar->SetCarControl(still);
        }
    }

    // Copied after settling and before launch. The comparison at the end pairs entries and
    // vertices by index, so neither list may be reordered in between.
    std::vector<std::vector<host::Vector3>> start;
    for (const Zorvan::DamageMeshData& entry : damage->DamageableMeshes)
        start.push_back(entry.Verts);
    // parts, names and report.parts run in parallel by index, which needs a report whose parts
    // list is empty on entry.
    std::vector<Zorvan::DamageableObject*> parts =
        root.GetComponentsInChildren<Zorvan::DamageableObject>(true);
    std::vector<std::string> names;
    for (Zorvan::DamageableObject* part : parts) {
        // The path is taken now because a part that tears off loses its place below the root.
        names.push_back(PathBelow(part->GetNode(), root));
        report.parts.push_back({names.back(), part->Health, part->Health});
    }
    std::vector<Zorvan::DetachableObject*> panels =
        root.GetComponentsInChildren<Zorvan::DetachableObject>(true);
    std::vector<std::string> panelNames;
    for (Zorvan::DetachableObject* panel : panels)
        panelNames.push_back(PathBelow(panel->GetNode(), root));

    // Let go at the speed asked for, no pedal, wheels spinning with the road.
    const host::Vector3 velocity{0, 0, o.speed / 3.6f};
    // The speed is set at once instead of being reached by driving. 50 km/h is 13.9 m/s, which
    // crosses the 1.5 m gap in about 0.11 s; at 0 the car is simply left standing.
    car.RB->SetVelocity(velocity);
    // Removes any turning left from settling, so the car meets the obstacle at the angle asked
    // for.
    car.RB->SetAngularVelocity({});
    probe->armed = true;
    // Rounds to whole steps: 3 s at a step of 0.02 s gives 150. Zero or negative seconds run none.
    for (long i = std::lround(o.seconds / session.StepTime()); i > 0; --i)
        session.Step();

    // Parts that came off are no longer below the car: read them through the handles kept above.
    for (std::size_t i = 0; i < parts.size(); ++i)
        report.parts[i].after = parts[i]->Health;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (dynamic_cast<Zorvan::GlassDO*>(parts[i]) && parts[i]->IsDead())
            report.brokenGlass.push_back(names[i]);
    // Detached is tested first, so a panel that is both loose and off is listed once, as detached.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        if (panels[i]->IsDetached())
            report.detached.push_back(panelNames[i]);
        else if (panels[i]->IsLoose())
            report.loosened.push_back(panelNames[i]);
    }
    for (std::size_t e = 0; e < damage->DamageableMeshes.size(); ++e) {
        const Zorvan::DamageMeshData& entry = damage->DamageableMeshes[e];
        for (std::size_t v = 0; v < entry.Verts.size(); ++v) {
            // Vertices are in their mesh's own space, so this measures denting and not the car's
            // travel or a panel flying off.
            const float moved = (entry.Verts[v] - start[e][v]).Magnitude();
            // Strictly greater, so the first of equal moves names the mesh, and the name stays
            // empty when nothing moved.
            if (moved > report.maxDisplacement) {
                report.maxDisplacement = moved;
                report.maxDisplacementMesh = entry.Transform ? entry.Transform->Name() : "";
            }
            report.verts.insert(report.verts.end(), {entry.Verts[v].x, entry.Verts[v].y, entry.Verts[v].z});
        }
    }
    report.engineHealth = car.EngineHealth();
    // No contact at all is reported as 0 km/h.
    report.impactSpeed = probe->speed < 0 ? 0 : probe->speed * 3.6f;
    if (!o.out.empty()) {
        // The obstacle would hide the dents from the camera.
        if (obstacle) h.Destroy(*obstacle);
        // A failed picture makes the whole run fail, although the report is already filled by
        // then.
        if (!Picture(h, root, o.out)) return false;
    }
    return true;
}

// Any failure in RunCrash ends in 2, with its reason already on standard error; nothing of the
// report is printed then.
int Crash(const GameOptions& game, const CrashOptions& options) {
    CrashReport r;
    if (!RunCrash(game, options, r)) return 2;
    std::printf("crash: %s at %.0f km/h, %.0f deg, into the %s; impact at %.1f km/h\n",
                engine::Printable(options.car).c_str(), options.speed, options.angle, options.into.c_str(),
                r.impactSpeed);
    for (const CrashReport::Part& p : r.parts)
        std::printf("part %s: %.1f -> %.1f\n", p.name.c_str(), p.before, p.after);
    // Prints one line per list, with "none" for an empty one so the line is present in every
    // report.
    auto list = [](const char* what, const std::vector<std::string>& names) {
        std::printf("%s:", what);
        for (const std::string& n : names)
            std::printf(" %s", n.c_str());
        std::printf("%s\n", names.empty() ? " none" : "");
    };
    list("loosened", r.loosened);
    list("torn off", r.detached);
    list("glass broken", r.brokenGlass);
    std::printf("max vertex displacement: %.3f m (%s)\n", r.maxDisplacement,
                r.maxDisplacementMesh.empty() ? "none" : r.maxDisplacementMesh.c_str());
    std::printf("engine health: %.0f %%\n", r.engineHealth * 100);
    return 0;
}

}  // namespace app
