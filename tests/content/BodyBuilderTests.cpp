/*
 * Checks the car bodies generated from a set of parameters: their parts, mesh sizes, wheel
 * clearance, repeatability, sharing and handling of bad values. Most tests loop over one table of
 * styles, build each model and walk its flat list of parts, where a parent index gives the
 * hierarchy. The cache tests compare pointers to show what is shared. The last test goes through
 * the host instead, checking template files and then the component that puts a built body under
 * its node.
 */
#include "content/BodyBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "content/BodyLamp.h"
#include "content/BodyPanel.h"
#include "content/CarBody.h"
#include "content/RegisterContentComponents.h"
#include "engine/scene/CheckFile.h"
#include "feedback/RegisterFeedbackComponents.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/mesh/RegisterHostComponents.h"
#include "host/reflect/Clone.h"
#include "host/render/MeshRenderer.h"
#include "host/render/RegisterRenderComponents.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "support/ChaseSight.h"
#include "support/TestHost.h"

namespace {

using content::BodyModel;
using content::BodyPart;
using content::BodyStyle;
using content::PartRole;
using Zorvan::CarLightType;

const std::set<CarLightType> AllLamps = {CarLightType::Main, CarLightType::Brake, CarLightType::TurnLeft,
                                         CarLightType::TurnRight, CarLightType::Reverse};

// What one style must have. The door count is kept apart from the panel names, because doors are
// counted by kind while the other panels are looked up by name.
struct StyleCase {
    BodyStyle style;
    std::size_t wheels;
    std::size_t doors;
    std::vector<std::string> panels;  // besides the doors
    std::set<CarLightType> lamps;
    bool car;                        // a lofted body with a cabin
    std::vector<std::string> named;  // further parts found by name
};

// The ten car rows differ only in style and door count. The motorbike has no reverse lamp and the
// trailer no main lamp, so those two spell out their own sets.
std::vector<StyleCase> Cases() {
    const std::vector<std::string> car = {"Bonnet", "BootLid", "BumperFront", "BumperRear"};
    const std::vector<std::string> cabin = {"Shell", "Windscreen", "Seats", "Dashboard", "SteeringWheel"};
    return {
        {BodyStyle::Saloon, 4, 4, car, AllLamps, true, cabin},
        {BodyStyle::Hatchback, 4, 4, car, AllLamps, true, cabin},
        {BodyStyle::Estate, 4, 4, car, AllLamps, true, cabin},
        {BodyStyle::Coupe, 4, 2, car, AllLamps, true, cabin},
        {BodyStyle::Sports, 4, 2, car, AllLamps, true, cabin},
        {BodyStyle::Muscle, 4, 2, car, AllLamps, true, cabin},
        {BodyStyle::Suv, 4, 4, car, AllLamps, true, cabin},
        {BodyStyle::Pickup, 4, 4, car, AllLamps, true, cabin},
        {BodyStyle::Van, 4, 4, car, AllLamps, true, cabin},
        {BodyStyle::Micro, 4, 2, car, AllLamps, true, cabin},
        {BodyStyle::Motorbike,
         2,
         0,
         {},
         {CarLightType::Main, CarLightType::Brake, CarLightType::TurnLeft, CarLightType::TurnRight},
         false,
         {"Frame", "Tank", "Fork", "SwingArm", "Handlebar", "Rider", "Windscreen"}},
        {BodyStyle::Trailer,
         2,
         1,
         {},
         {CarLightType::Brake, CarLightType::TurnLeft, CarLightType::TurnRight, CarLightType::Reverse},
         false,
         {"Shell", "Axle", "Drawbar", "Hitch", "DoorRear"}},
    };
}

// Sets the style alone and builds without a cache, so each call makes a fresh model.
std::shared_ptr<const BodyModel> Build(BodyStyle style) {
    content::BodyParams p;
    p.Style = style;
    return content::BuildBody(p);
}

// A part's pose in body coordinates, through its parents.
host::Vector3 ToBody(const BodyModel& m, int index, host::Vector3 v) {
    // Climbs from the part to its root, whose parent index is negative. Each step rotates before
    // it adds the position: the point (0, 0, 1) in an unrotated part at (0, 1, 0) under a parent
    // at (2, 0, 0) becomes (0, 1, 1), then (2, 1, 1).
    for (int i = index; i >= 0; i = m.parts[static_cast<std::size_t>(i)].parent) {
        const BodyPart& p = m.parts[static_cast<std::size_t>(i)];
        v = p.position + p.rotation * v;
    }
    return v;
}

// Inside the space a wheel sweeps: any height from full droop to full bump, any steer angle.
bool InWheelTravel(const content::WheelSpot& w, const host::Vector3& point) {
    const host::Vector3 d = point - w.centre;
    // Height left over once the wheel has moved as close to the point as its travel lets it. With
    // travel 0.1 and droop 0.08, a point 0.35 above the centre leaves 0.25, one 0.35 below leaves
    // -0.27, and one 0.05 above leaves 0.
    const float dy = d.y > w.travel ? d.y - w.travel : (d.y < -w.droop ? d.y + w.droop : 0.0f);
    // Samples nine steer angles from one lock to the other in quarter steps; a maxSteer of 40
    // gives -40, -30 and so on up to 40 degrees. A wheel that does not steer gets the same test
    // nine times.
    for (int k = -4; k <= 4; ++k) {
        const float a = w.maxSteer * static_cast<float>(k) / 4 * 3.14159265f / 180;
        // Turns the horizontal offset into the steered wheel's own axes: axial runs along the
        // axle, along in the rolling direction. At zero steer they are simply d.x and d.z.
        const float axial = d.x * std::cos(a) - d.z * std::sin(a);
        const float along = d.x * std::sin(a) + d.z * std::cos(a);
        // The wheel is a solid cylinder, its surface included. With radius 0.3, an along of 0.2
        // and a dy of 0.2 give 0.08 against 0.09, which is inside; an along of 0.25 gives 0.1025,
        // which is outside.
        if (std::fabs(axial) <= w.width / 2 && along * along + dy * dy <= w.radius * w.radius) return true;
    }
    return false;
}

}  // namespace

TEST(BodyBuilderTest, EveryStyleHasItsNamedParts) {
    for (const StyleCase& c : Cases()) {
        SCOPED_TRACE(std::string(host::EnumName(c.style)));
        const auto model = Build(c.style);
        EXPECT_EQ(model->wheels.size(), c.wheels);
        std::size_t wheelNodes = 0, doors = 0, glass = 0;
        std::set<CarLightType> lamps;
        std::map<std::string, const BodyPart*> panels;
        for (const BodyPart& p : model->parts) {
            // Only wheel parts without a mesh are counted, so a meshed part with the same role
            // does not raise the number.
            if (p.role == PartRole::Wheel && !p.mesh) ++wheelNodes;
            if (p.role == PartRole::Glass) {
                ++glass;
                ASSERT_TRUE(p.material);
                EXPECT_LT(p.material->Color.a, 1.0f) << p.name;  // tinted, see-through
            }
            if (p.role == PartRole::Lamp) {
                // A set, so a left and right lamp of one type count once; this checks which types
                // exist, not how many lamps.
                lamps.insert(p.light);
                EXPECT_GT(p.litColor.r + p.litColor.g + p.litColor.b, 1.0f) << p.name;
            }
            if (p.role != PartRole::Panel) continue;
            EXPECT_TRUE(p.mesh && p.mesh->VertexCount() > 0) << p.name;
            if (p.panel == content::PanelKind::Door) {
                ++doors;
                EXPECT_NEAR(p.hingeAxis.Magnitude(), 1.0f, 1e-5f) << p.name;
                EXPECT_TRUE(p.hinged) << p.name;
            } else {
                // The pointers lead into the model's part list and hold only while this model is
                // alive, which is to the end of the loop body.
                panels[p.name] = &p;
            }
        }
        EXPECT_EQ(wheelNodes, c.wheels);
        EXPECT_EQ(doors, c.doors);
        EXPECT_GE(glass, c.style == BodyStyle::Trailer ? 0u : 1u);
        EXPECT_EQ(lamps, c.lamps);
        for (const std::string& name : c.panels) {
            // Must stop the test here: the lookup below would insert a null pointer for a missing
            // name and then dereference it.
            ASSERT_TRUE(panels.count(name)) << name;
            const BodyPart& p = *panels[name];
            // Bumpers are the one kind of listed panel that stays fixed; the others must be
            // hinged.
            EXPECT_EQ(p.hinged, p.panel != content::PanelKind::Bumper) << name;
            if (p.hinged) {
                EXPECT_FLOAT_EQ(p.hingeAxis.x, 1.0f) << name;  // bonnet and boot swing about x
            }
        }
        for (const std::string& name : c.named)
            EXPECT_NE(model->Find(name), nullptr) << name;
        // These are expected of every style, the motorbike and the trailer included.
        for (const char* name : {"Tyre", "Rim", "Disc"})
            EXPECT_NE(model->Find(name), nullptr) << name;
    }
}

TEST(BodyBuilderTest, VertexCountsAndAClosedCoarseCollider) {
    for (const StyleCase& c : Cases()) {
        SCOPED_TRACE(std::string(host::EnumName(c.style)));
        const auto model = Build(c.style);
        std::size_t surface = 0;  // the loft: shell, panels and glass together
        for (const BodyPart& p : model->parts)
            if (p.mesh &&
                (p.role == PartRole::Shell || p.role == PartRole::Panel || p.role == PartRole::Glass))
                surface += p.mesh->VertexCount();
        // The vertex budget binds the car bodies only; the motorbike and the trailer have no limit
        // on it here.
        if (c.car) {
            EXPECT_GE(surface, 10000u);
            EXPECT_LE(surface, 20000u);
        }
        const BodyPart* collider = model->Find("Collider");
        ASSERT_TRUE(collider && collider->mesh);
        const host::Mesh& m = *collider->mesh;
        EXPECT_GE(m.TriangleCount(), c.car ? 150u : 20u);
        EXPECT_LE(m.TriangleCount(), 600u);
        // Counts how many triangles use each edge. The smaller index goes first in the key, so two
        // neighbours that run along the edge in opposite directions still meet in one entry.
        std::map<std::pair<int, int>, int> edges;
        double volume = 0;
        for (std::size_t t = 0; t < m.triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                const int a = m.triangles[t + static_cast<std::size_t>(e)];
                const int b = m.triangles[t + static_cast<std::size_t>((e + 1) % 3)];
                ++edges[{std::min(a, b), std::max(a, b)}];
                // Once per triangle, adds the signed volume of the tetrahedron it forms with the
                // origin. Over a closed mesh the parts outside the body cancel out, leaving the
                // enclosed volume: positive when the faces point outwards, negative when the mesh
                // is inside out.
                if (e == 0) {
                    const auto& va = m.vertices[static_cast<std::size_t>(a)];
                    const auto& vb = m.vertices[static_cast<std::size_t>(b)];
                    const auto& vc = m.vertices[static_cast<std::size_t>(m.triangles[t + 2])];
                    volume += host::Dot(va, host::Cross(vb, vc)) / 6;
                }
            }
        // A count of 1 is the rim of a hole and 3 or more is an extra sheet. The volume below
        // means something only if this holds.
        for (const auto& [edge, count] : edges)
            ASSERT_EQ(count, 2) << "edge " << edge.first << "-" << edge.second;
        const host::Vector3 size = m.bounds.Size();
        // For a box of 1.8 by 1.4 by 4.5 the volume must exceed 0.3 * 11.34 = 3.402.
        EXPECT_GT(volume, 0.3 * size.x * size.y * size.z);  // facing out, filling its box
    }
}

TEST(BodyBuilderTest, NothingReachesIntoTheWheelsTravel) {
    for (const StyleCase& c : Cases()) {
        SCOPED_TRACE(std::string(host::EnumName(c.style)));
        const auto model = Build(c.style);
        int inside = 0;
        std::string first;
        for (std::size_t i = 0; i < model->parts.size(); ++i) {
            const BodyPart& p = model->parts[i];
            bool wheel = false, fork = false;  // a bike's fork steers with its wheel
            // Starts at the part itself and goes up to the root, so anything mounted below a wheel
            // or the fork is recognised too.
            for (int up = static_cast<int>(i); up >= 0;
                 up = model->parts[static_cast<std::size_t>(up)].parent) {
                wheel = wheel || model->parts[static_cast<std::size_t>(up)].role == PartRole::Wheel;
                fork = fork || model->parts[static_cast<std::size_t>(up)].name == "Fork";
            }
            // Parts of the wheel fill the swept space by nature, so they are left out, as is the
            // collider.
            if (!p.mesh || wheel || p.role == PartRole::Collider) continue;
            for (const host::Vector3& v : p.mesh->vertices) {
                const host::Vector3 b = ToBody(*model, static_cast<int>(i), v);
                // Taken by value, because the fork case changes the steer range for this one
                // check.
                for (content::WheelSpot w : model->wheels) {
                    // The fork turns together with its wheel, so their relative position is the
                    // straight-ahead one at any steer angle.
                    if (fork) w.maxSteer = 0;
                    if (InWheelTravel(w, b)) {
                        // Counts each hit but keeps the name of the first alone, so a failure
                        // gives one readable message.
                        if (!inside++) first = p.name + " at wheel " + w.name;
                    }
                }
            }
        }
        EXPECT_EQ(inside, 0) << first;
    }
}

// From the near chase camera parked dead behind, the rear tyres' outer shoulders show under every
// car body, low down at the back, where the lower body tucks in over them.
TEST(BodyBuilderTest, TheChaseViewFromBehindSeesTheRearTyresShoulders) {
    for (const StyleCase& c : Cases()) {
        if (!c.car) continue;
        SCOPED_TRACE(std::string(host::EnumName(c.style)));
        const auto sights = test::RearTyresFromTheChaseView(*Build(c.style));
        // One sight for each rear tyre; with none returned, the loop below would pass without
        // checking anything.
        ASSERT_EQ(sights.size(), 2u);
        for (const test::TyreSight& s : sights)
            EXPECT_GE(s.seen, s.looked / 2) << s.wheel << ": " << s.seen << " of " << s.looked << " seen";
    }
}

TEST(BodyBuilderTest, SameParametersSameMeshesBitForBit) {
    content::BodyParams p;
    p.Style = BodyStyle::Coupe;
    p.Length = 4.62f;
    p.Paint = {0.2f, 0.6f, 0.3f, 1};
    const auto a = content::BuildBody(p), b = content::BuildBody(p);
    ASSERT_EQ(a->parts.size(), b->parts.size());
    for (std::size_t i = 0; i < a->parts.size(); ++i) {
        const auto& ma = a->parts[i].mesh;
        const auto& mb = b->parts[i].mesh;
        ASSERT_EQ(a->parts[i].name, b->parts[i].name);
        // Either both parts have a mesh or neither has; after this, testing one of them is enough.
        ASSERT_EQ(!ma, !mb);
        if (!ma) continue;
        // Equal sizes have to be settled first, as the byte comparison below reads as many
        // vertices from the second mesh as the first one holds.
        ASSERT_EQ(ma->vertices.size(), mb->vertices.size()) << a->parts[i].name;
        ASSERT_EQ(ma->triangles, mb->triangles) << a->parts[i].name;
        // Compares bytes, not values, so even 0 and -0 would count as different.
        EXPECT_EQ(std::memcmp(ma->vertices.data(), mb->vertices.data(),
                              ma->vertices.size() * sizeof(host::Vector3)),
                  0);
        EXPECT_EQ(
            std::memcmp(ma->normals.data(), mb->normals.data(), ma->normals.size() * sizeof(host::Vector3)),
            0);
    }
    // A longer body is another body.
    p.Length = 4.7f;
    EXPECT_NE(content::BuildBody(p)->Find("Shell")->mesh->vertices, a->Find("Shell")->mesh->vertices);
}

TEST(BodyBuilderTest, CacheSharesOneBuildPerParameterSet) {
    content::BodyCache cache;
    content::BodyParams byStyle;
    byStyle.Style = BodyStyle::Van;
    const content::BodyParams spelledOut = content::StyleDefaults(BodyStyle::Van);
    const auto first = cache.Get(byStyle);
    EXPECT_EQ(cache.Get(spelledOut), first);  // 0 fields mean the style's values
    content::BodyParams red = byStyle;
    red.Paint = {1, 0, 0, 1};
    // The paint is part of what the cache looks up by, so a new colour is a new entry.
    EXPECT_NE(cache.Get(red), first);
    // Three lookups but two distinct parameter sets, since the first two resolve to the same
    // values.
    EXPECT_EQ(cache.Size(), 2u);
}

TEST(BodyBuilderTest, PartsThatComeOutTheSameShareMeshAndMaterial) {
    // What the renderer can then draw together: a lamp pair, and through one cache the glass and
    // tyres of another model; what differs (a tint, the shells) stays apart.
    content::BodyCache cache;
    content::BodyParams saloon, hatch, tinted;
    saloon.Style = BodyStyle::Saloon;
    hatch.Style = BodyStyle::Hatchback;
    tinted.Style = BodyStyle::Hatchback;
    tinted.GlassTint = {0.3f, 0.1f, 0.1f, 0.6f};
    const auto a = cache.Get(saloon), b = cache.Get(hatch), c = cache.Get(tinted);
    // Returns a copy of the part and needs the name to exist. The comparisons below still show
    // sharing, because the copy's mesh and material point to the same objects.
    const auto part = [](const BodyModel& m, const char* name) { return *m.Find(name); };
    for (const auto& [left, right] :
         {std::pair{"HeadlightL", "HeadlightR"}, {"BrakeLightL", "BrakeLightR"}}) {
        EXPECT_EQ(part(*a, left).mesh, part(*a, right).mesh) << left;
        EXPECT_EQ(part(*a, left).material, part(*a, right).material) << left;
        EXPECT_EQ(part(*a, left).litMaterial, part(*a, right).litMaterial) << left;
        EXPECT_NE(part(*a, left).material->Name, "");
    }
    EXPECT_EQ(part(*a, "Windscreen").material, part(*b, "Windscreen").material);
    EXPECT_NE(part(*b, "Windscreen").material, part(*c, "Windscreen").material);
    EXPECT_EQ(part(*a, "Tyre").material, part(*b, "Tyre").material);
    // Sharing goes by what comes out, not by part name: both models have a Shell, but of different
    // shape.
    EXPECT_NE(part(*a, "Shell").mesh, part(*b, "Shell").mesh);
    // A model built alone shares within itself.
    const auto alone = content::BuildBody(saloon);
    EXPECT_EQ(part(*alone, "IndicatorFL").mesh, part(*alone, "IndicatorFR").mesh);
    // The cabin's still pieces are one mesh; the dashboard keeps its node.
    EXPECT_EQ(part(*alone, "Dashboard").mesh, nullptr);
    // Two seats of two boxes at 24 vertices a box, four on each of six faces, make 2 * 2 * 24 =
    // 96. Anything above that shows the dashboard was merged in.
    EXPECT_GT(part(*alone, "Seats").mesh->VertexCount(), 96u);  // two seats of two boxes, and the dashboard
}

TEST(BodyBuilderTest, BadParametersAreNamedAndStillBuild) {
    content::BodyParams p = content::StyleDefaults(BodyStyle::Saloon);
    p.Wheelbase = 5.5f;
    p.Doors = 3;
    // Resolved first, so the check sees the values a build would work from. Problems come back as
    // a list, wheelbase before doors, and both are reported.
    const auto problems = content::BodyParamsProblems(content::ResolveBodyParams(p));
    ASSERT_EQ(problems.size(), 2u);
    // Searching backwards from position 0 makes this a test of the prefix alone; the rest of the
    // message is left open.
    EXPECT_EQ(problems[0].rfind("Wheelbase: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1], "Doors: 3 (expected 2 or 4)");
    for (BodyStyle style : content::AllBodyStyles)
        EXPECT_TRUE(content::BodyParamsProblems(content::StyleDefaults(style)).empty())
            << host::EnumName(style);
    // The build is given the same bad values. The wheelbase is then read from the model's own
    // params, where it has to fit within the length.
    const auto model = content::BuildBody(p);
    EXPECT_LT(model->params.Wheelbase, model->params.Length);
    EXPECT_EQ(model->wheels.size(), 4u);
}

TEST(BodyBuilderTest, CarBodyPutsTheBodyUnderItsNodeOnce) {
    test::TestHost t;
    // The types have to be registered before the files are checked, because the check looks up
    // component and field names in this registry.
    host::RegisterHostComponents(t.Registry());
    host::RegisterRenderComponents(t.Registry());
    host::RegisterPhysicsComponents(t.Registry());
    content::RegisterContentComponents(t.Registry());
    Zorvan::RegisterFeedbackComponents(t.Registry());  // the lamps
    test::TempAssets folder;
    folder.Write("templates/van.json", R"({"name": "Van", "components": [
      {"type": "CarBody", "Params": {"Style": "Van", "Paint": [0.9, 0.9, 0.2]}}]})");
    // The spaces at the start of the second line count. The expected column 47 is where the value
    // "Hovercraft" begins, so indenting the JSON differently breaks the checks below.
    folder.Write("templates/bad.json", R"({"name": "Bad", "components": [
      {"type": "CarBody", "Params": {"Style": "Hovercraft", "Length": "long"}}]})");
    EXPECT_TRUE(engine::CheckFile(folder.Root() / "templates/van.json", t.Registry()).empty());
    const auto errors = engine::CheckFile(folder.Root() / "templates/bad.json", t.Registry());
    // Both bad fields are reported, so checking goes on after the first error.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("bad.json:2:47: CarBody.Params.Style: unknown BodyStyle 'Hovercraft'"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("CarBody.Params.Length: expected number"), std::string::npos) << errors[1];
    // Each number in range, the whole not a body: reported at the field, as a run would refuse it.
    folder.Write("templates/misfit.json", R"({"name": "Misfit", "components": [
      {"type": "CarBody", "Params": {"Wheelbase": 5.2, "Doors": 3}}]})");
    const auto misfit = engine::CheckFile(folder.Root() / "templates/misfit.json", t.Registry());
    ASSERT_EQ(misfit.size(), 2u);
    EXPECT_NE(misfit[0].find("misfit.json:2:51: CarBody.Params.Wheelbase: 5.2 m plus the front overhang"),
              std::string::npos)
        << misfit[0];
    EXPECT_NE(misfit[1].find("misfit.json:2:65: CarBody.Params.Doors: 3 (expected 2 or 4)"),
              std::string::npos)
        << misfit[1];

    host::Node& car = t.host.CreateNode("Car");
    auto* body = car.AddComponent<content::CarBody>();  // wakes at once: the saloon's defaults
    ASSERT_NE(body->Model(), nullptr);
    host::Node* built = car.Find("BuiltBody");
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetComponentsInChildren<content::BodyLamp>().size(), 10u);
    // Four doors, the bonnet, the boot lid and two bumpers.
    EXPECT_EQ(built->GetComponentsInChildren<content::BodyPanel>().size(), 8u);
    // Meshes are shared with the cache, not copied per instance.
    host::Node& other = t.host.CreateNode("Other");
    other.AddComponent<content::CarBody>();
    EXPECT_EQ(other.Find("BuiltBody/Shell")->GetComponent<host::MeshFilter>()->SharedMesh(),
              built->Find("Shell")->GetComponent<host::MeshFilter>()->SharedMesh());
    // A copy of a bodied car keeps the copied body instead of building a second one.
    host::Node* copy = host::Clone(car);
    ASSERT_NE(copy, nullptr);
    int bodies = 0;
    // Counts the direct children by hand, since a lookup by name would return one node even if a
    // second body had been built.
    for (std::size_t i = 0; i < copy->ChildCount(); ++i)
        bodies += copy->GetChild(i).Name() == "BuiltBody" ? 1 : 0;
    EXPECT_EQ(bodies, 1);
    for (const char* part : {"BuiltBody/Shell", "BuiltBody/Lamps/HeadlightL", "BuiltBody/DoorFL/WindowFL"}) {
        const host::Node* a = car.Find(part);
        const host::Node* b = copy->Find(part);
        ASSERT_TRUE(a && b) << part;
        EXPECT_EQ(b->GetComponent<host::MeshFilter>()->SharedMesh(),
                  a->GetComponent<host::MeshFilter>()->SharedMesh())
            << part;
        EXPECT_EQ(b->GetComponent<host::MeshRenderer>()->SharedMaterial(),
                  a->GetComponent<host::MeshRenderer>()->SharedMaterial())
            << part;
    }
    EXPECT_EQ(copy->Find("BuiltBody/Lamps/HeadlightL")->GetComponent<content::BodyLamp>()->Type,
              Zorvan::CarLightType::Main);
    // Must come before the odd car below, which expects exactly one logged error in total.
    EXPECT_TRUE(t.Errors().empty());

    // Parameters it cannot build as given are logged with the node, and a body is still built.
    host::Node& odd = t.host.CreateNode("Odd");
    // Switched off first so that adding the component does not wake it. The door count is set in
    // between, and switching the node on then builds with it.
    odd.SetActive(false);
    auto* oddBody = odd.AddComponent<content::CarBody>();
    oddBody->Params.Doors = 3;
    odd.SetActive(true);
    ASSERT_EQ(t.Errors().size(), 1u);
    EXPECT_EQ(t.Errors()[0], "[Odd] CarBody.Params.Doors: 3 (expected 2 or 4)");
    // The refused count of 3 still leads to a body that has this door.
    EXPECT_NE(odd.Find("BuiltBody/DoorRR"), nullptr);
}
