/*
 * Builds a picture catalogue of car bodies: generated bodies and car templates are put one at a
 * time into a small lit studio, photographed offscreen and listed in index.html. For each subject
 * the facts go into an Entry, the shoot lambda takes one PNG per View and destroys the subject,
 * and the entry joins the list that becomes the table. Camera, renderer and failure count are
 * shared by all shots, so subjects must follow one another. A failed shot or template is counted
 * and the run goes on; bad options, an uncreatable folder or a missing renderer end it early.
 */
#include "app/Gallery.h"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "content/BodyBuilder.h"
#include "content/CarBody.h"
#include "content/PrimitiveMeshes.h"
#include "engine/render/Image.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Resources.h"
#include "host/render/Camera.h"
#include "host/render/Light.h"
#include "host/render/MeshRenderer.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace app {

namespace {

struct Entry {
    // Heading of the table row: style_ and the style's name, or a template's key.
    std::string name;
    std::string data;  // HTML cells
    // File names relative to the output folder, where index.html also lies, so they serve directly
    // as image sources.
    std::vector<std::string> pictures;
};

// A camera angle; its name becomes the end of the picture's file name.
struct View {
    const char* name;
    host::Vector3 direction;  // from the car to the camera, before scaling by its size
};

// Positive z is the front of the car, as in DriveData. The vectors need no unit length, because
// shoot normalizes them.
constexpr View Views[] = {
    {"front", {0.75f, 0.35f, 0.8f}},
    {"side", {1.0f, 0.12f, 0.0f}},
    {"rear", {-0.55f, 0.45f, -0.9f}},
};

// Vertices of the parts in `roles`, or triangles of the collider.
std::size_t Count(const content::BodyModel& model, std::initializer_list<content::PartRole> roles) {
    // Parts without a mesh are skipped. A role list mixing Collider with others would add
    // triangles to vertices, so callers ask for the collider on its own.
    std::size_t n = 0;
    for (const content::BodyPart& p : model.parts)
        if (p.mesh && std::find(roles.begin(), roles.end(), p.role) != roles.end())
            n += p.role == content::PartRole::Collider ? p.mesh->TriangleCount() : p.mesh->VertexCount();
    return n;
}

// buildMs < 0: not timed (a template's body comes from the cache).
std::string ModelData(const content::BodyModel& model, double buildMs) {
    using content::PartRole;
    const content::BodyParams& p = model.params;
    std::string text = fmt::format(
        "{}<br>{:.2f} x {:.2f} x {:.2f} m, wheelbase {:.2f} m, {} wheels<br>body surface {} vertices, all "
        "parts "
        "{}<br>collider {} triangles",
        host::EnumName(p.Style), p.Length, p.Width, p.Height, p.Wheelbase, model.wheels.size(),
        Count(model, {PartRole::Shell, PartRole::Panel, PartRole::Glass}),
        Count(model, {PartRole::Shell, PartRole::Panel, PartRole::Glass, PartRole::Lamp, PartRole::Wheel,
                      PartRole::Cabin, PartRole::SteeringWheel}),
        Count(model, {PartRole::Collider}));
    if (buildMs >= 0) text += fmt::format("<br>built in {:.2f} ms", buildMs);
    return text;
}

// Peak power from the torque curve (keys in thousands of rpm) and which axles are driven.
std::string DriveData(const host::Node& car, const Zorvan::CarController& controller) {
    // Power is torque times angular speed. With a MaxMotorTorque of 300 and a key at time 5, value
    // 1, it is 300 * 5000 * 2 * pi / 60, about 157080 W, shown as 157 kW. The curve between keys
    // is not sampled, and a curve without keys gives 0.
    float peak = 0;
    for (const host::Keyframe& k : controller.Engine.MotorTorqueFromRpmCurve.Keys())
        peak =
            std::max(peak, controller.Engine.MaxMotorTorque * k.value * k.time * 1000 * 2 * 3.14159265f / 60);
    bool front = false, rear = false;
    // One driven wheel is enough to mark its axle. The sign of the wheel's local z picks the axle,
    // with exactly 0 counted as rear, so the parent's origin must lie between the axles.
    for (const auto* wheel : car.GetComponentsInChildren<Zorvan::Wheel>(true))
        if (wheel->DriveWheel) (wheel->GetNode().LocalPosition().z > 0 ? front : rear) = true;
    const char* drive = front && rear ? "AWD" : (front ? "FWD" : (rear ? "RWD" : "none"));
    return fmt::format("<br>{:.0f} kW, {}", peak / 1000, drive);
}

}  // namespace

int Gallery(const GameOptions& gameOptions, const GalleryOptions& options) {
    int width = 0, height = 0;
    // Options and folder are checked before the Game is built, so a mistake is reported before
    // anything is loaded.
    if (!engine::ParseSize(options.size, width, height) || options.out.empty()) {
        std::fprintf(stderr, "zorvan gallery: --out DIR is required and --size must be WxH (got '%s')\n",
                     options.size.c_str());
        return 2;
    }
    std::error_code ec;
    // The error_code form reports failure without throwing; a folder that is already there is no
    // error.
    std::filesystem::create_directories(options.out, ec);
    if (ec) {
        std::fprintf(stderr, "zorvan gallery: cannot create %s: %s\n", options.out.c_str(),
                     ec.message().c_str());
        return 2;
    }
    Game game(gameOptions);
    host::Host& h = game.Host();
    engine::RenderOptions ro;
    ro.kind = engine::RendererKind::Gl;
    ro.width = width;
    ro.height = height;
    // The game's UI overlay is not connected to this renderer, so the pictures show the scene
    // alone.
    engine::Renderer* renderer = engine::InstallRenderer(h, ro);
    if (!renderer) {
        std::fprintf(stderr, "zorvan gallery: no OpenGL\n");
        return 1;
    }

    // A studio: grey floor, sun from the front left, one camera.
    host::Node& floor = h.CreateNode("Floor");
    floor.SetLocalScale({4, 1, 4});
    floor.AddComponent<host::MeshFilter>()->SetSharedMesh(content::MakePrimitive("plane"));
    floor.AddComponent<host::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<host::Material>(host::Color{0.42f, 0.43f, 0.45f, 1}));
    host::Node& sun = h.CreateNode("Sun");
    sun.SetRotation(host::Quaternion::Euler(50, -35, 0));
    auto* light = sun.AddComponent<host::Light>();
    light->Type = host::LightType::Directional;
    light->Intensity = 1.1f;
    light->Shadows = host::LightShadows::Soft;
    host::Node& eye = h.CreateNode("Camera");
    auto* camera = eye.AddComponent<host::Camera>();
    camera->FieldOfView = 35;
    camera->ClearFlags = host::CameraClearFlags::SolidColor;
    camera->BackgroundColor = {0.78f, 0.82f, 0.86f, 1};

    std::vector<Entry> entries;
    int failures = 0;
    // Photographs the subject from each view, adds the file names to the entry, then destroys the
    // subject. Callers must read what they need from it beforehand.
    auto shoot = [&](host::Node& subject, const std::string& name, float length, float tall, Entry& entry) {
        for (const View& view : Views) {
            // Longer bodies push the camera back: a length of 4.5 gives 1.6 * 4.5 + 1.5 = 8.7. The
            // target sits a little under half the height, at y 0.675 for a height of 1.5, which
            // assumes a subject standing at the origin.
            const float distance = 1.6f * length + 1.5f;
            const host::Vector3 target{0, 0.45f * tall, 0};
            eye.SetPosition(target + view.direction.Normalized() * distance);
            eye.LookAt(target);
            // The camera must be in place before this frame, and the pixels are read after it, or
            // the picture would show the previous view.
            h.Frame(1.0f / 60);
            engine::Image image;
            std::string error;
            const std::string file = fmt::format("{}_{}.png", name, view.name);
            // The PNG is written only if the pixels were read. Either failure adds one to the
            // count, and the next view is still tried.
            if (!renderer->ReadPixels(image) || !engine::WritePng(image, options.out / file, error)) {
                std::fprintf(stderr, "zorvan gallery: %s: %s\n", file.c_str(), error.c_str());
                ++failures;
            }
            entry.pictures.push_back(file);
        }
        // The next subject takes the same spot, so this one is destroyed and a frame run before
        // returning; otherwise two could share a picture.
        h.Destroy(subject);
        h.Frame(1.0f / 60);
    };

    for (content::BodyStyle style : content::AllBodyStyles) {
        content::BodyParams params;
        params.Style = style;
        // Times BuildBody alone; placing the parts in the scene comes later and is not included.
        const auto start = std::chrono::steady_clock::now();
        auto model = content::BuildBody(params);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const std::string name = fmt::format("style_{}", host::EnumName(style));
        host::Node& holder = h.CreateNode(name);
        content::InstantiateBody(h, *model, holder);
        Entry entry{name, ModelData(*model, ms), {}};
        shoot(holder, name, model->params.Length, model->params.Height, entry);
        entries.push_back(std::move(entry));
    }

    // Car templates that wear a built body.
    std::vector<std::filesystem::path> templates;
    const std::filesystem::path templateRoot = game.Assets() / "templates";
    // With ec, a templates folder that cannot be opened gives an empty loop instead of an
    // exception, and the page then holds the styles alone.
    for (const auto& file : std::filesystem::recursive_directory_iterator(templateRoot, ec))
        if (file.path().extension() == ".json") templates.push_back(file.path());
    // Directory order is unspecified; sorting keeps the rows in the same order from run to run.
    std::sort(templates.begin(), templates.end());
    for (const auto& path : templates) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // A plain text search, quotes included, which spares instantiating templates that do not
        // name the component. The body itself is looked up again below.
        if (text.str().find("\"CarBody\"") == std::string::npos) continue;
        const std::string key = path.lexically_relative(templateRoot).replace_extension().generic_string();
        host::Node* car = host::Instantiate(h, key);
        if (!car) {
            // Counts towards exit code 1, and the template gets no row.
            ++failures;
            continue;
        }
        const auto* body = car->GetComponentInChildren<content::CarBody>(true);
        const auto* rb = car->GetComponent<host::RigidBody>();
        // The facts are copied into a string now, because body, rb and controller point into the
        // car that shoot destroys.
        std::string data = body && body->Model() ? ModelData(*body->Model(), -1) : "no body";
        if (rb) data += fmt::format("<br>mass {:.0f} kg", rb->Mass);
        if (const auto* controller = car->GetComponent<Zorvan::CarController>())
            data += DriveData(*car, *controller);
        Entry entry{key, data, {}};
        const float length = body && body->Model() ? body->Model()->params.Length : 4.5f;
        const float tall = body && body->Model() ? body->Model()->params.Height : 1.5f;
        std::string picture = "car_" + key;
        // Slashes in the key would name subfolders that do not exist, so ai/truck is saved as
        // car_ai_truck_front.png and so on.
        std::replace(picture.begin(), picture.end(), '/', '_');
        shoot(*car, picture, length, tall, entry);
        entries.push_back(std::move(entry));
    }

    std::ofstream html(options.out / "index.html");
    html << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Zorvan bodies</title>\n"
            "<style>body{font-family:sans-serif;background:#222;color:#ddd}table{border-collapse:collapse}"
            "td{padding:4px;vertical-align:top}img{width:320px}</style></head><body>\n<h1>Bodies</"
            "h1>\n<table>\n";
    for (const Entry& e : entries) {
        html << "<tr><td><b>" << e.name << "</b><br>" << e.data << "</td>";
        for (const std::string& picture : e.pictures)
            html << "<td><img src=\"" << picture << "\" alt=\"" << picture << "\"></td>";
        html << "</tr>\n";
    }
    html << "</table>\n</body></html>\n";
    // A failed open puts the stream in a failed state and turns the writes above into no-ops, so
    // this test covers the opening too.
    if (!html) {
        std::fprintf(stderr, "zorvan gallery: cannot write %s\n", (options.out / "index.html").c_str());
        return 2;
    }
    std::printf("%s: %zu models, %zu pictures\n", (options.out / "index.html").c_str(), entries.size(),
                entries.size() * std::size(Views));
    // Failed shots and templates show up here, after the page with the remaining results has been
    // written.
    return failures ? 1 : 0;
}

}  // namespace app
