/*
 * Turns a parameter set into the meshes, materials and colliders of one track-side piece. A
 * request enters through the cache, which fills in unset values, looks the result up under a text
 * key and builds on a miss. The build picks one function by kind; that function reads the resolved
 * parameters from the model and appends parts and collision shapes to it. Meshes follow a fixed
 * order: add geometry, in some pieces project texture coordinates, then finish. Models are handed
 * out as shared const objects, so one serves many callers.
 */
#include "content/Scenery.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <utility>

#include "content/GroundTextures.h"
#include "content/MeshKit.h"

namespace content {

namespace {

using host::Color;
using host::Quaternion;
using host::Vector2;
using host::Vector3;

// Fallback values for one kind, lengths in metres. DefaultsOf fills them by position, so
// reordering the fields would silently shift its values.
struct Defaults {
    float length, width, height;
    int number;
    Color color;
};

Defaults DefaultsOf(PieceKind kind) {
    switch (kind) {
        case PieceKind::ConcreteBarrier:
            return {4, 0.6f, 0.8f, 0, {0.72f, 0.71f, 0.68f, 1}};
        case PieceKind::TyreWall:
            return {4, 1.2f, 1.0f, 0, {0.8f, 0.1f, 0.08f, 1}};
        case PieceKind::Cone:
            return {0.4f, 0.4f, 0.5f, 0, {1.0f, 0.38f, 0.05f, 1}};
        case PieceKind::DistanceBoard:
            return {0.1f, 1.2f, 2.4f, 1, {0.85f, 0.08f, 0.06f, 1}};
        case PieceKind::LampPost:
            return {0.3f, 2.0f, 8.0f, 0, {0.45f, 0.47f, 0.5f, 1}};
        case PieceKind::Tree:
            return {3.0f, 3.0f, 6.0f, 0, {0.16f, 0.36f, 0.12f, 1}};
        case PieceKind::Building:
            return {16.0f, 12.0f, 9.0f, 0, {0.66f, 0.6f, 0.52f, 1}};
        case PieceKind::StartGantry:
            return {1.2f, 16.0f, 7.0f, 0, {0.2f, 0.22f, 0.26f, 1}};
    }
    return {1, 1, 1, 0, {1, 1, 1, 1}};
}

std::shared_ptr<host::Material> Make(std::string name, Color colour, float smoothness,
                                     const char* texture = nullptr, Vector2 tile = {1, 1}) {
    auto m = std::make_shared<host::Material>(colour);
    m->Name = std::move(name);
    m->Smoothness = smoothness;
    if (texture) {
        m->SetTexture(MakeGroundTexture(texture));
        m->TextureScale = tile;
    }
    return m;
}

// Texture coordinates in metres over `tile`, projected along each vertex's main normal axis, so
// a texture keeps its scale over faces of any size.
void ProjectUvs(host::Mesh& m, float tile) {
    // Normals must already be there, one for each vertex, and coordinates the mesh had before are
    // overwritten.
    m.uv.resize(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i];
        const Vector3& n = m.normals[i];
        const float ax = std::abs(n.x), ay = std::abs(n.y), az = std::abs(n.z);
        // A face pointing mostly along x takes (z, y), one along y takes (x, z) and one along z
        // takes (x, y); on a tie x wins, then y. With tile 2, a point at z = 3, y = 1 on an x face
        // gets (1.5, 0.5).
        Vector2 uv =
            ax >= ay && ax >= az ? Vector2{p.z, p.y} : (ay >= az ? Vector2{p.x, p.z} : Vector2{p.x, p.y});
        m.uv[i] = uv * (1 / tile);
    }
}

std::shared_ptr<host::Mesh> NewMesh(std::string name) {
    return std::make_shared<host::Mesh>(std::move(name));
}

// A prism of a closed outline in the xy plane (counter-clockwise seen from +z), from z0 to z1,
// with flat faces and end caps.
void AddPrism(host::Mesh& m, const std::vector<Vector2>& outline, float z0, float z1) {
    const int n = static_cast<int>(outline.size());
    for (int k = 0; k < n; ++k) {
        const Vector2 a = outline[static_cast<std::size_t>(k)],
                      b = outline[static_cast<std::size_t>((k + 1) % n)];
        // The edge turned a quarter clockwise points outwards for a counter-clockwise outline:
        // from (-1, 0) to (1, 0) it gives (0, -2), so straight down once normalised. A clockwise
        // outline would turn the side normals inwards.
        const Vector3 normal = Vector3{b.y - a.y, a.x - b.x, 0}.Normalized();
        kit::AddGrid(m, 1, 1, [&](int i, int j, Vector3& p, Vector3& nn) {
            const Vector2 q = j == 0 ? a : b;
            p = {q.x, q.y, i == 0 ? z0 : z1};
            nn = normal;
        });
    }
    // Caps: a fan from the outline's first point (the outline is convex).
    for (float z : {z0, z1}) {
        const Vector3 normal{0, 0, z == z0 ? -1.0f : 1.0f};
        const std::size_t first = m.triangles.size();
        const int base = static_cast<int>(m.vertices.size());
        for (const Vector2& q : outline) {
            m.vertices.push_back({q.x, q.y, z});
            m.normals.push_back(normal);
            m.uv.push_back(q);
        }
        for (int k = 1; k + 1 < n; ++k)
            m.triangles.insert(m.triangles.end(), {base, base + k, base + k + 1});
        kit::FaceAlongNormals(m, first);
    }
}

const Quaternion Upright = Quaternion::AngleAxis(90, {0, 0, 1});  // a lathe's x axis turned to +y

void ConcreteBarrier(PieceModel& model) {
    const PieceParams& p = model.params;
    const float hw = p.Width / 2, h = p.Height;
    const std::vector<Vector2> profile = {
        {-hw, 0},       {hw, 0},         {hw, 0.08f * h},          {hw * 0.68f, 0.34f * h},
        {hw * 0.3f, h}, {-hw * 0.3f, h}, {-hw * 0.68f, 0.34f * h}, {-hw, 0.08f * h}};
    auto mesh = NewMesh("ConcreteBarrier");
    // Cast in 2 m sections: a small gap between them reads as the joints.
    const int sections = std::max(1, static_cast<int>(std::lround(p.Length / 2)));
    // Sections stretch or shrink to fill Length exactly: 4 m gives two of 2 m, 5 m gives three of
    // about 1.67 m, and anything under 3 m gives one. Each then loses 1 cm at both ends, which
    // makes a 2 cm joint.
    const float step = p.Length / static_cast<float>(sections);
    for (int s = 0; s < sections; ++s) {
        const float z0 = -p.Length / 2 + step * static_cast<float>(s);
        AddPrism(*mesh, profile, z0 + 0.01f, z0 + step - 0.01f);
    }
    ProjectUvs(*mesh, 2);
    kit::Finish(*mesh);
    model.parts.push_back({"Concrete", mesh, Make("barrier_concrete", p.Color, 0.15f, "concrete")});
    // One box covers the whole run, joints included. It keeps the full foot width up to the top,
    // so it is wider there than the tapered mesh.
    model.boxes.push_back({{0, h / 2, 0}, {p.Width, h, p.Length}});
}

void TyreWall(PieceModel& model) {
    const PieceParams& p = model.params;
    const float r = 0.3f, pitch = 0.62f;
    // The cast drops the fraction, so the run doesn't outgrow Length unless the minimum of one
    // tyre forces it: 4 / 0.62 = 6.45 gives 6 tyres over 3.72 m. The belt and the collider are
    // sized from these counts, not from the parameters.
    const int along = std::max(1, static_cast<int>(p.Length / pitch));
    const int rows = std::max(1, static_cast<int>(p.Width / pitch));
    const int layers = std::max(1, static_cast<int>(p.Height / 0.24f));
    auto tyres = NewMesh("Tyres");
    for (int k = 0; k < along; ++k)
        for (int row = 0; row < rows; ++row)
            for (int l = 0; l < layers; ++l) {
                const float z = (static_cast<float>(k) - static_cast<float>(along - 1) / 2) * pitch;
                const float x = (static_cast<float>(row) - static_cast<float>(rows - 1) / 2) * pitch;
                kit::Frame f{{x, 0.1f + 0.24f * static_cast<float>(l), z},
                             Quaternion::AngleAxis(90, {1, 0, 0})};
                kit::AddTorus(*tyres, f, r - 0.1f, 0.1f, 16, 6);
            }
    kit::Finish(*tyres);
    model.parts.push_back({"Tyres", tyres, Make("tyre_wall", {0.06f, 0.06f, 0.065f, 1}, 0.1f)});
    // The belt bolted over the front (-x side faces the track) and the back.
    auto belt = NewMesh("Belt");
    const float beltH = 0.24f * static_cast<float>(layers) + 0.04f;
    const float half = static_cast<float>(rows) * pitch / 2;
    for (float side : {-1.0f, 1.0f})
        kit::AddBox(*belt, {{side * (half + 0.01f), beltH / 2, 0}, Quaternion::Identity()},
                    {0.02f, beltH * 0.9f, static_cast<float>(along) * pitch});
    kit::Finish(*belt);
    model.parts.push_back({"Belt", belt, Make("tyre_wall_belt", p.Color, 0.4f)});
    // The extra 0.04 m takes in both belts: each is 2 cm thick and centred 1 cm outside the tyres'
    // span, so it ends 2 cm out.
    model.boxes.push_back({{0, beltH / 2, 0}, {2 * half + 0.04f, beltH, static_cast<float>(along) * pitch}});
}

// Stacks a foot, a tapering body and a band, and is the one builder here that sets a hull in place
// of boxes. Length isn't read: the foot is a square of Width.
void Cone(PieceModel& model) {
    const PieceParams& p = model.params;
    const float h = p.Height, base = p.Width;
    const float r0 = base * 0.36f, r1 = base * 0.06f;
    auto body = NewMesh("Cone");
    // Profile pairs are distance along the axis, then radius. The body starts on top of the 3 cm
    // foot and is h - 0.03 long, so its tip lands at h.
    kit::AddLathe(*body, {{0, 0.03f, 0}, Upright},
                  {{0, 0.001f}, {0, r0}, {h - 0.03f, r1}, {h - 0.03f, 0.001f}}, 20);
    kit::Finish(*body);
    auto band = NewMesh("Band");
    // Body radius at height y by linear interpolation, plus 4 mm so the band stands clear of the
    // surface it wraps. At the default size y0 = 0.225 gives about 0.094 + 0.004 = 0.098 m.
    auto radius = [&](float y) { return r0 + (r1 - r0) * (y - 0.03f) / (h - 0.03f) + 0.004f; };
    const float y0 = h * 0.45f, y1 = h * 0.62f;
    kit::AddLathe(*band, {{0, y0, 0}, Upright}, {{0, radius(y0)}, {y1 - y0, radius(y1)}}, 20);
    kit::Finish(*band);
    auto foot = NewMesh("Foot");
    kit::AddBox(*foot, {{0, 0.015f, 0}, Quaternion::Identity()}, {base, 0.03f, base});
    kit::Finish(*foot);
    auto orange = Make("cone", p.Color, 0.5f);
    model.parts.push_back({"Body", body, orange});
    model.parts.push_back({"Band", band, Make("cone_band", {0.95f, 0.95f, 0.95f, 1}, 0.6f)});
    model.parts.push_back({"Foot", foot, orange});
    auto hull = NewMesh("ConeHull");
    kit::AddLathe(*hull, {{0, 0, 0}, Upright},
                  {{0, 0.001f}, {0, base / 2}, {0.03f, base / 2}, {h, r1}, {h, 0.001f}}, 8);
    kit::Finish(*hull);
    model.hull = hull;
}

// The layers meet in z without overlapping: bars from -0.03 to -0.02, board from -0.02 to 0.02,
// posts from 0.02 to 0.10. Moving one means moving its neighbours.
void DistanceBoard(PieceModel& model) {
    const PieceParams& p = model.params;
    const float w = p.Width, boardH = w * 0.8f, top = p.Height;
    auto posts = NewMesh("Posts");
    for (float side : {-1.0f, 1.0f})
        kit::AddBox(*posts, {{side * w * 0.35f, top / 2, 0.06f}, Quaternion::Identity()},
                    {0.08f, top, 0.08f});
    kit::Finish(*posts);
    auto board = NewMesh("Board");
    kit::AddBox(*board, {{0, top - boardH / 2, 0}, Quaternion::Identity()}, {w, boardH, 0.04f});
    kit::Finish(*board);
    auto bars = NewMesh("Bars");
    const int n = std::clamp(p.Number, 1, 5);
    // The n bars and the n - 1 gaps between them share 80% of the width equally. For w = 1.2 and n
    // = 3 that is 0.96 / 5 = 0.192 m, with centres at -0.384, 0 and 0.384.
    const float barW = w * 0.8f / static_cast<float>(2 * n - 1);
    for (int i = 0; i < n; ++i) {
        const float x = -w * 0.4f + barW * (2 * static_cast<float>(i) + 0.5f);
        kit::AddBox(*bars, {{x, top - boardH / 2, -0.025f}, Quaternion::AngleAxis(-20, {0, 0, 1})},
                    {barW, boardH * 0.8f, 0.01f});
    }
    kit::Finish(*bars);
    model.parts.push_back({"Posts", posts, Make("board_post", {0.5f, 0.5f, 0.52f, 1}, 0.4f)});
    model.parts.push_back({"Board", board, Make("board", {0.95f, 0.95f, 0.93f, 1}, 0.3f)});
    model.parts.push_back({"Bars", bars, Make("board_bars", p.Color, 0.3f)});
    // One box spans both posts from the ground to the top, so the open space under the board is
    // solid too.
    model.boxes.push_back({{0, top / 2, 0.03f}, {w * 0.8f, top, 0.12f}});
}

// Height is where the pole ends; the arm climbs 0.3 m from just below that and the head tops out
// at h + 0.26. Width is the arm's reach along +x, and Length isn't read.
void LampPost(PieceModel& model) {
    const PieceParams& p = model.params;
    const float h = p.Height, reach = p.Width;
    auto pole = NewMesh("Pole");
    kit::AddLathe(*pole, {{0, 0, 0}, Upright},
                  {{0, 0.001f}, {0, 0.14f}, {0.3f, 0.14f}, {0.3f, 0.09f}, {h, 0.06f}, {h, 0.001f}}, 12);
    kit::AddTube(*pole, {0, h - 0.05f, 0}, {reach, h + 0.25f, 0}, 0.05f, 8);
    kit::AddBox(*pole, {{reach, h + 0.2f, 0}, Quaternion::Identity()}, {0.7f, 0.12f, 0.3f});
    kit::Finish(*pole);
    auto lamp = NewMesh("Lamp");
    kit::AddBox(*lamp, {{reach, h + 0.13f, 0}, Quaternion::Identity()}, {0.6f, 0.03f, 0.24f});
    kit::Finish(*lamp);
    model.parts.push_back({"Pole", pole, Make("lamp_post", p.Color, 0.5f)});
    model.parts.push_back({"Lamp", lamp, Make("lamp_post_lens", {0.9f, 0.88f, 0.8f, 1}, 0.8f)});
    // Just the pole is solid, at the full 0.14 m radius of its foot; the arm and head add no
    // collider.
    model.boxes.push_back({{0, h / 2, 0}, {0.28f, h, 0.28f}});
}

void Tree(PieceModel& model) {
    const PieceParams& p = model.params;
    const float h = p.Height, r = p.Width / 2;
    auto trunk = NewMesh("Trunk");
    kit::AddLathe(*trunk, {{0, 0, 0}, Upright},
                  {{0, 0.001f}, {0, 0.2f}, {h * 0.6f, 0.1f}, {h * 0.6f, 0.001f}}, 10);
    kit::Finish(*trunk);
    auto crown = NewMesh("Crown");
    // The three blobs overlap into one crown from 0.32 h to 1.02 h, so a 6 m tree reaches 6.12 m.
    // This first one swallows the trunk's end at 0.6 h. The crown adds no collider.
    kit::AddEllipsoid(*crown, {{0, h * 0.62f, 0}, Quaternion::Identity()}, {r, h * 0.3f, r}, 8, 12);
    kit::AddEllipsoid(*crown, {{r * 0.35f, h * 0.8f, r * 0.2f}, Quaternion::Identity()},
                      {r * 0.7f, h * 0.22f, r * 0.7f}, 8, 12);
    kit::AddEllipsoid(*crown, {{-r * 0.3f, h * 0.75f, -r * 0.25f}, Quaternion::Identity()},
                      {r * 0.65f, h * 0.2f, r * 0.65f}, 8, 12);
    kit::Finish(*crown);
    model.parts.push_back({"Trunk", trunk, Make("tree_trunk", {0.33f, 0.24f, 0.16f, 1}, 0.1f)});
    model.parts.push_back({"Crown", crown, Make("tree_crown", p.Color, 0.1f, "grass", {2, 2})});
    model.boxes.push_back({{0, h * 0.3f, 0}, {0.4f, h * 0.6f, 0.4f}});
}

void Building(PieceModel& model) {
    const PieceParams& p = model.params;
    const float w = p.Width, l = p.Length, h = p.Height;
    auto walls = NewMesh("Walls");
    kit::AddBox(*walls, {{0, h / 2, 0}, Quaternion::Identity()}, {w, h, l});
    ProjectUvs(*walls, 4);
    kit::Finish(*walls);
    auto roof = NewMesh("Roof");
    kit::AddBox(*roof, {{0, h + 0.15f, 0}, Quaternion::Identity()}, {w + 0.3f, 0.3f, l + 0.3f});
    kit::Finish(*roof);
    auto windows = NewMesh("Windows");
    const int floors = std::max(1, static_cast<int>(h / 3));
    // Fills two opposite walls at once: with onX the windows run along x on the walls facing -z
    // and +z, otherwise along z on the walls facing -x and +x.
    auto row = [&](float along, bool onX) {
        const int count = std::max(1, static_cast<int>(along / 3));
        // Whole windows about 3 m apart, spread evenly: a 16 m wall takes 5 at 3.2 m, a 12 m wall
        // takes 4 at 3 m.
        const float pitch = along / static_cast<float>(count);
        for (int f = 0; f < floors; ++f)
            for (int k = 0; k < count; ++k)
                for (float side : {-1.0f, 1.0f}) {
                    const float t = -along / 2 + pitch * (static_cast<float>(k) + 0.5f);
                    const float y = 3 * static_cast<float>(f) + 1.7f;
                    if (onX)
                        kit::AddBox(*windows, {{t, y, side * (l / 2 + 0.02f)}, Quaternion::Identity()},
                                    {1.4f, 1.4f, 0.05f});
                    else
                        kit::AddBox(*windows, {{side * (w / 2 + 0.02f), y, t}, Quaternion::Identity()},
                                    {0.05f, 1.4f, 1.4f});
                }
    };
    row(w, true);
    row(l, false);
    kit::Finish(*windows);
    model.parts.push_back({"Walls", walls, Make("building_wall", p.Color, 0.1f, "concrete")});
    model.parts.push_back({"Roof", roof, Make("building_roof", {0.3f, 0.3f, 0.32f, 1}, 0.1f)});
    model.parts.push_back({"Windows", windows, Make("building_window", {0.12f, 0.16f, 0.2f, 1}, 0.9f)});
    model.boxes.push_back({{0, h / 2, 0}, {w, h, l}});
}

// Width is the clear opening between the towers, not the overall size. The 0.8 m towers stand
// outside it, so the default 16 m measures 17.6 m from edge to edge.
void StartGantry(PieceModel& model) {
    const PieceParams& p = model.params;
    const float span = p.Width, h = p.Height, depth = p.Length;
    auto frame = NewMesh("Frame");
    for (float side : {-1.0f, 1.0f})
        kit::AddBox(*frame, {{side * (span / 2 + 0.4f), h / 2, 0}, Quaternion::Identity()}, {0.8f, h, depth});
    kit::AddBox(*frame, {{0, h - 0.6f, 0}, Quaternion::Identity()}, {span + 1.6f, 1.2f, depth});
    kit::Finish(*frame);
    auto banner = NewMesh("Banner");
    // The banner is 4 cm deeper than the beam, so it stands 2 cm proud on both faces; at equal
    // depth the surfaces would coincide.
    kit::AddBox(*banner, {{0, h - 0.6f, 0}, Quaternion::Identity()}, {span, 0.9f, depth + 0.04f});
    ProjectUvs(*banner, 1.8f);
    kit::Finish(*banner);
    auto lights = NewMesh("StartLights");
    // Lenses sit at -1.2, -0.6, 0, 0.6 and 1.2 m. They go into one mesh with one material, so a
    // change to that material shows on all five together.
    for (int i = 0; i < 5; ++i)
        kit::AddLens(*lights,
                     {{(static_cast<float>(i) - 2) * 0.6f, h - 1.6f, -depth / 2 - 0.02f},
                      Quaternion::AngleAxis(180, {0, 1, 0})},
                     0.2f, 0.2f, 2, 0.05f);
    auto housing = NewMesh("LightHousing");
    kit::AddBox(*housing, {{0, h - 1.6f, 0}, Quaternion::Identity()}, {3.4f, 0.6f, depth * 0.6f});
    kit::Finish(*housing);
    kit::Finish(*lights);
    model.parts.push_back({"Frame", frame, Make("gantry", p.Color, 0.5f)});
    model.parts.push_back({"Banner", banner, Make("gantry_banner", {1, 1, 1, 1}, 0.2f, "chequer")});
    model.parts.push_back({"LightHousing", housing, Make("gantry_housing", {0.05f, 0.05f, 0.06f, 1}, 0.4f)});
    model.parts.push_back({"StartLights", lights, Make("start_lights", {0.3f, 0.04f, 0.03f, 1}, 0.9f)});
    // Separate boxes for the towers and the beam keep the road open; a single box would block it.
    for (float side : {-1.0f, 1.0f})
        model.boxes.push_back({{side * (span / 2 + 0.4f), h / 2, 0}, {0.8f, h, depth}});
    model.boxes.push_back({{0, h - 0.6f, 0}, {span + 1.6f, 1.2f, depth}});
}

}  // namespace

// Each field falls back on its own, and negative values count as unset. A colour with zero alpha
// is replaced whole, whatever its red, green and blue. Resolving twice changes nothing more, so
// BuildPiece may repeat it on parameters the cache has already resolved.
PieceParams ResolvePieceParams(const PieceParams& params) {
    PieceParams p = params;
    const Defaults d = DefaultsOf(p.Kind);
    if (p.Length <= 0) p.Length = d.length;
    if (p.Width <= 0) p.Width = d.width;
    if (p.Height <= 0) p.Height = d.height;
    if (p.Number <= 0) p.Number = d.number;
    if (p.Color.a <= 0) p.Color = d.color;
    return p;
}

// Parameters are resolved before the switch because the builders read model.params, not the
// argument. A value outside the enum matches no case and gives a model without parts, boxes or
// hull.
std::shared_ptr<const PieceModel> BuildPiece(const PieceParams& params) {
    auto model = std::make_shared<PieceModel>();
    model->params = ResolvePieceParams(params);
    switch (model->params.Kind) {
        case PieceKind::ConcreteBarrier:
            ConcreteBarrier(*model);
            break;
        case PieceKind::TyreWall:
            TyreWall(*model);
            break;
        case PieceKind::Cone:
            Cone(*model);
            break;
        case PieceKind::DistanceBoard:
            DistanceBoard(*model);
            break;
        case PieceKind::LampPost:
            LampPost(*model);
            break;
        case PieceKind::Tree:
            Tree(*model);
            break;
        case PieceKind::Building:
            Building(*model);
            break;
        case PieceKind::StartGantry:
            StartGantry(*model);
            break;
    }
    return model;
}

// Resolving before the key is made lets an unset field and its spelled-out default share one
// build: a barrier of Length 0 and one of Length 4 get the same model.
std::shared_ptr<const PieceModel> PieceCache::Get(const PieceParams& params) {
    const PieceParams p = ResolvePieceParams(params);
    // fmt writes a float in the shortest form that reads back to the same value, so different
    // sizes get different keys. A new PieceParams field must join the key, or pieces that differ
    // in it would share a model.
    const std::string key =
        fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}", static_cast<int>(p.Kind), p.Length, p.Width, p.Height,
                    p.Number, p.Color.r, p.Color.g, p.Color.b, p.Color.a);
    auto it = models_.find(key);
    if (it != models_.end()) return it->second;
    auto model = BuildPiece(p);
    models_.emplace(key, model);
    return model;
}

}  // namespace content
