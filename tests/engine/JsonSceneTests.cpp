/*
 * Exercises JSON scenes, templates and data assets from the outside. Tests put small files in a
 * temporary assets folder, install JsonResources over that folder in a test host, then load by
 * name or key. Results are judged by the live nodes and components, the host's error log, the
 * journal left by waking components, and the text from SaveScene and SaveAsset. Types have to be
 * registered with a host before its files are read, because the files name components by type. One
 * table of faulty files drives both CheckFile and scene loading, which must give the same
 * messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/CheckFile.h"
#include "engine/scene/JsonResources.h"
#include "engine/scene/SceneSave.h"
#include "host/reflect/Resources.h"
#include "host/reflect/StateHash.h"
#include "support/ReflectTypes.h"
#include "support/TestHost.h"

using host::Node;
using host::Quaternion;
using host::Vector3;
using test::Kitchen;
using test::Probe;
using test::Wheel;

namespace {

// A template with references inside it, placed by the scenes below.
constexpr const char* kPickup = R"({
  "name": "Pickup",
  "components": [{"type": "Probe", "Peer": "Pickup/bed", "Partner": "bed"}],
  "children": [{"name": "bed", "id": "bed", "components": [{"type": "Probe", "Value": 1}]}]
})";

// Every field kind, in the spellings authors may use.
constexpr const char* kKitchenScene = R"(// comments are allowed
{
  "settings": {"fixedDeltaTime": 0.01, "seed": 7},
  "nodes": [
    {
      "name": "car", "id": "car", "tag": "Player", "layer": 8,
      "position": [1, 2.5, -3], "euler": [0, 90, 0], "scale": [2, 2, 2],
      "components": [
        {"type": "Kitchen",
         "Flag": true, "Count": -12, "Small": 255, "Big": 9007199254740993,
         "Ratio": 0.1, "Precise": 0.1, "Label": "quote \" and \\ and \n",
         "DriveType": 4,
         "Flat": [1, 2], "Offset": [0.25, -0.5, 1e-3], "Plane": [1, 2, 3, 4],
         "Turn": {"euler": [10, 20, 30]},
         "Tint": "#ff8000",
         "Response": [[0, 1, 0, 0], {"time": 1, "value": 3, "outTangent": -1}, [2, 5]],
         "Target": "car/body",
         "Partner": {"node": "probe"},
         "SpareWheel": {"node": "car/wheels", "component": "Wheel", "index": 1},
         "Config": "Settings",
         "Spawn": "pickup",
         "Ints": [1, 2, 3],
         "Triple": [0.5, 1.5, 2.5],
         "Gears": {"FinalDrive": 4.1, "Ratios": [3, 2], "Shifter": "pickup 1/bed"},
         "Spares": [{"FinalDrive": 1}, {}],
         "OnLayer": 5,
         "Targets": ["car", null, "probe"]},
        {"type": "Counter", "enabled": false, "Step": 2}
      ],
      "children": [
        {"name": "body", "active": false, "rotation": [0, 0, 0, 1]},
        {"name": "wheels", "components": [{"type": "Wheel"}, {"type": "Wheel", "Radius": 0.35}]}
      ]
    },
    {"name": "probe", "id": "probe", "components": [{"type": "Probe", "Value": 3, "Peer": "car", "Partner": "probe"}]},
    {"template": "pickup", "name": "pickup 1", "position": [0, 0, 10], "overrides": [{"type": "Probe", "Value": 11}]}
  ]
})";

// The constructor registers types and writes two shared files but leaves Install to the test, so a
// test can add files first or install the same folder into hosts of its own.
class JsonSceneTest : public ::testing::Test {
protected:
    JsonSceneTest() {
        test::RegisterTestTypes(t.Registry());
        assets.Write("templates/pickup.json", kPickup);
        assets.Write("Settings.json", R"({"Gravity": -3, "Title": "Test"})");
    }

    // Takes the host as a parameter because the round-trip test needs two separate worlds reading
    // from one assets folder.
    engine::JsonResources& Install(test::TestHost& into) {
        return engine::JsonResources::Install(into.host, assets.Root());
    }
    // The journal is kept in the host's own statics, so lines from one host do not show up in
    // another.
    std::vector<std::string>& Journal(test::TestHost& of) {
        return of.host.Statics<test::AwakeJournal>().lines;
    }
    // The expected line with "@" standing for the assets folder.
    std::string At(const std::string& line) const {
        // Replaces the first "@" and no more, which is enough for messages naming a single path.
        // The table test below has its own loop for lines with two.
        std::string out = line;
        if (auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, assets.Root().string());
        return out;
    }

    test::TestHost t;
    test::TempAssets assets;
};

// Loads the scene that uses every field kind and compares each value with what the text says. The
// text mixes spellings on purpose, so a change to the reader that drops one of them fails here.
TEST_F(JsonSceneTest, LoadsEveryFieldKind) {
    assets.Write("scenes/kitchen.json", kKitchenScene);
    Install(t);
    // LoadSceneNow finishes within the call, so the world can be inspected without running a
    // frame.
    ASSERT_TRUE(t.host.LoadSceneNow("kitchen")) << testing::PrintToString(t.Errors());
    EXPECT_TRUE(t.Errors().empty());

    auto* k = t.host.FindComponent<Kitchen>();
    ASSERT_NE(k, nullptr);
    Node& car = k->GetNode();
    EXPECT_EQ(car.Tag(), "Player");
    EXPECT_EQ(car.Layer(), 8);
    EXPECT_EQ(car.LocalPosition(), Vector3(1, 2.5f, -3));
    // The node's rotation is compared with a tolerance, while the Turn field below must equal the
    // Euler conversion exactly.
    EXPECT_TRUE(host::Approximately(car.LocalRotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(car.LocalScale(), Vector3(2, 2, 2));
    EXPECT_TRUE(k->Flag);
    EXPECT_EQ(k->Count, -12);
    EXPECT_EQ(k->Small, 255);
    // This is 2^53 + 1, which a double cannot hold. Reading the number through a double would give
    // 9007199254740992, so integers need a path of their own.
    EXPECT_EQ(k->Big, 9007199254740993);
    // The same text, 0.1, fills a float here and a double on the next line, and each must be the
    // nearest value of its own type. Going through float for both would break Precise.
    EXPECT_EQ(k->Ratio, 0.1f);
    EXPECT_EQ(k->Precise, 0.1);
    EXPECT_EQ(k->Label, "quote \" and \\ and \n");
    // The scene gives the enum as the number 4. Names such as "Rear" are the other accepted
    // spelling.
    EXPECT_EQ(k->DriveType, test::Drive::All);
    EXPECT_EQ(k->Offset, Vector3(0.25f, -0.5f, 1e-3f));
    EXPECT_EQ(k->Turn, Quaternion::Euler(10, 20, 30));
    // The hex pair 80 is 128, hence 128/255 for green. The text has no alpha digits, and alpha
    // becomes 1.
    EXPECT_EQ(k->Tint, host::Color(1, 128 / 255.0f, 0, 1));
    // Curve keys may be four numbers, an object or a pair. Tangents left out become 0: the object
    // sets just outTangent and gives {1, 3, 0, -1}, and [2, 5] gives {2, 5, 0, 0}.
    EXPECT_EQ(k->Response, host::Curve({{0, 1, 0, 0}, {1, 3, 0, -1}, {2, 5, 0, 0}}));
    ASSERT_EQ(car.ChildCount(), 2u);
    // The path "car/body" starts at the node car and steps down by child name.
    EXPECT_EQ(k->Target.Get(), &car.GetChild(0));
    EXPECT_FALSE(car.GetChild(0).ActiveSelf());
    // The index counts components of the named type on that node from zero, so 1 picks the second
    // Wheel, the one with radius 0.35.
    EXPECT_EQ(k->SpareWheel.Get(), car.GetChild(1).GetComponents<Wheel>().at(1));
    EXPECT_EQ(k->SpareWheel->Radius, 0.35f);
    EXPECT_EQ(k->Config.Key(), "Settings");
    // The reference holds a key; Get needs the host to turn it into the loaded Settings object.
    ASSERT_NE(k->Config.Get(t.host), nullptr);
    EXPECT_EQ(k->Config.Get(t.host)->Gravity, -3);
    EXPECT_EQ(k->Spawn.Key(), "pickup");
    EXPECT_EQ(k->Ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(k->Triple, (std::array<float, 3>{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(k->Gears.FinalDrive, 4.1f);
    EXPECT_EQ(k->Gears.Ratios, (std::vector<float>{3, 2}));
    ASSERT_EQ(k->Spares.size(), 2u);
    EXPECT_EQ(k->Spares[0].FinalDrive, 1);
    EXPECT_EQ(k->Spares[1].FinalDrive, 3.9f);  // an empty record keeps its defaults
    EXPECT_EQ(k->OnLayer.value, 5);
    ASSERT_EQ(k->Targets.size(), 3u);
    EXPECT_EQ(k->Targets[0].Get(), &car);
    // A null in a list keeps its place as an empty reference, so later entries do not shift.
    EXPECT_FALSE(k->Targets[1]);
    EXPECT_FALSE(car.GetComponent<test::Counter>()->Enabled());

    // The template instance: renamed, moved, overridden, its own references inside it.
    Node* pickup = t.host.ActiveScene().GetRoot(2).Root();
    // The instance is the third entry of "nodes", hence root 2. Its name in the scene replaces the
    // template's "Pickup".
    EXPECT_EQ(pickup->Name(), "pickup 1");
    EXPECT_EQ(pickup->LocalPosition(), Vector3(0, 0, 10));
    auto* top = pickup->GetComponent<Probe>();
    EXPECT_EQ(top->Value, 11);
    // The template wrote this reference as "Pickup/bed", using the root's original name. It must
    // still resolve after the instance is renamed, so references inside a template cannot be
    // looked up by the instance's new name.
    EXPECT_EQ(top->Peer.Get(), &pickup->GetChild(0));
    EXPECT_EQ(top->Partner.Get(), pickup->GetChild(0).GetComponent<Probe>());
    // From outside, the scene reaches the same child through the new name, "pickup 1/bed". The car
    // comes before the pickup in the file, so references have to be resolved after the later nodes
    // exist.
    EXPECT_EQ(k->Gears.Shifter.Get(), &pickup->GetChild(0));

    EXPECT_EQ(t.host.GetTime().FixedDeltaTime(), 0.01f);
    // A fresh generator with the scene's seed must give the same first number as the host's. This
    // also fails if loading draws from the host's generator after seeding it.
    host::Random seeded(7);
    EXPECT_EQ(t.host.GetRandom().NextUInt(), seeded.NextUInt());
}

// Saving what was loaded and loading that again gives the same file and the same world.
TEST_F(JsonSceneTest, SaveLoadSaveRoundTrips) {
    // The cases pick values that are easy to lose in text: negative zero, the largest float,
    // infinities and NaN, which JSON numbers cannot express and are therefore strings, several
    // nodes sharing the name "a", and template instances with additions of their own.
    const std::vector<std::pair<const char*, std::string>> scenes = {
        {"every kind", kKitchenScene},
        {"hierarchy", R"({"nodes": [
            {"name": "a", "euler": [12.5, -40, 190], "position": [-0.0, 1e-7, 3.4028235e38], "children": [
              {"name": "a", "tag": "Wheel", "layer": 31, "active": false, "scale": [0.1, 0.2, 0.3]},
              {"name": "b", "components": [{"type": "Probe", "Peer": "a/a"}, {"type": "Wheel"}]}]},
            {"name": "a", "components": [{"type": "Probe", "Peer": "a", "Partner": {"node": "a/b"}}]}]})"},
        {"non-finite floats",
         R"({"nodes": [{"name": "k", "components": [{"type": "Kitchen", "Ratio": "Infinity", "Precise": "-Infinity",
            "Triple": ["NaN", 1, "Infinity"]}]}]})"},
        {"template instances",
         R"({"nodes": [{"template": "pickup", "id": "p"}, {"template": "pickup", "name": "q",
            "components": [{"type": "Probe", "Peer": "p/bed"}], "children": [{"name": "extra"}]}]})"},
    };
    for (const auto& [what, text] : scenes) {
        SCOPED_TRACE(what);
        // The same file name is reused for every case. Each pass makes new hosts, so nothing
        // loaded for an earlier case can be picked up again.
        assets.Write("scenes/authored.json", text);
        test::TestHost first;
        test::RegisterTestTypes(first.Registry());
        Install(first);
        ASSERT_TRUE(first.host.LoadSceneNow("authored")) << testing::PrintToString(first.Errors());
        // This text, not the authored one, is the reference for the comparison, since the authored
        // file may use spellings and templates that the writer puts differently.
        const std::string saved = engine::SaveScene(first.host, first.host.ActiveScene());

        assets.Write("scenes/saved.json", saved);
        test::TestHost second;
        test::RegisterTestTypes(second.Registry());
        Install(second);
        ASSERT_TRUE(second.host.LoadSceneNow("saved")) << testing::PrintToString(second.Errors()) << saved;
        // Saving the reloaded world must reproduce the text byte for byte, so the writer's order
        // and number format have to be stable.
        EXPECT_EQ(engine::SaveScene(second.host, second.host.ActiveScene()), saved);
        // Equal text alone is not enough: a field the writer left out would be absent from both
        // saves. The first world would still hold its value and the second the default, which the
        // state hashes can tell apart. The scenes are named "authored" and "saved", so the hash
        // must not depend on that name.
        EXPECT_EQ(host::StateHash(second.host), host::StateHash(first.host)) << saved;
    }
}

// Checks pieces of the saved text itself, since a round trip would pass with an ugly but
// consistent format.
TEST_F(JsonSceneTest, SavedFormIsReadable) {
    assets.Write("scenes/small.json", R"({"nodes": [{"name": "car", "components": [
        {"type": "Wheel", "Radius": 0.1}, {"type": "Wheel", "enabled": false},
        {"type": "Kitchen", "SpareWheel": {"node": "car", "component": "Wheel", "index": 1}, "Tint": [1, 0.5, 0]}]}]})");
    Install(t);
    ASSERT_TRUE(t.host.LoadSceneNow("small"));
    const std::string saved = engine::SaveScene(t.host, t.host.ActiveScene());
    // The radius is a float. Widened to double and printed in full it would read
    // 0.10000000149011612, so the writer has to choose the short text that reads back to the same
    // float.
    EXPECT_NE(saved.find(R"("Radius": 0.1)"), std::string::npos) << saved;
    // Three numbers were authored; the save adds the alpha of 1 and keeps the color on one line.
    EXPECT_NE(saved.find(R"("Tint": [1, 0.5, 0, 1])"), std::string::npos) << saved;
    // Line breaks and indentation are part of the match, so a change of nesting depth or indent
    // width fails here.
    EXPECT_NE(saved.find(R"("SpareWheel": {
            "node": "car",
            "component": "Wheel",
            "index": 1
          })"),
              std::string::npos)
        << saved;
    // The authored node had no id. The save gives it one because the SpareWheel reference points
    // at it by "car".
    EXPECT_NE(saved.find(R"("id": "car")"), std::string::npos) << saved;
}

// One faulty input with the exact messages it must produce, in order.
struct BadFile {
    // Shown with a failure to tell which row of the table it came from.
    const char* what;
    // Pairs of path and text, the path relative to the assets folder. An empty list leaves the
    // checked file missing, which is the unreadable case.
    std::vector<std::pair<std::string, std::string>> files;
    // The file to check, relative to the same folder. Rows under "scenes/" are also loaded as
    // scenes.
    std::string check;
    std::vector<std::string> errors;  // "@" is the assets folder
};

// The line break matters: the value "wide" starts at column 31 of the second line, and several
// tests expect 2:31.
const char* const kTruck = R"({"name": "Truck", "components": [
  {"type": "Wheel", "Radius": "wide"}]})";

// Positions are line:column, both counted from 1. An unknown field is reported at its key and a
// wrong value at the value: in the third line of the first row "Radious" starts at column 23,
// while in the second row "big" starts at column 33. Spaces and line breaks inside the raw strings
// therefore count, and reformatting them changes the expected numbers.
std::vector<BadFile> BadFiles() {
    // Errors of the checked file come before those of a template it places, and a template placed
    // twice reports its errors once, under its own path. Reading goes on after an error in a
    // field, so one pass lists them all, but malformed JSON yields just the syntax error.
    return {
        {"unknown field",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "components": [
    {"type": "Wheel", "Radious": 1}
  ]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:3:23: Wheel.Radious: unknown field"}},
        {"wrong type",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "components": [
    {"type": "Wheel", "Radius": "big"}
  ]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:3:33: Wheel.Radius: expected number, got string"}},
        {"unknown component type",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "components": [
    {"type": "Whel"}
  ]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:3:14: unknown component type 'Whel'"}},
        {"dangling reference",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "components": [
    {"type": "Probe", "Peer": "nowhere"}
  ]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:3:31: Probe.Peer: reference 'nowhere' resolves to nothing"}},
        {"node without the component",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "components": [
    {"type": "Probe", "Partner": "wheel"}
  ]},
  {"name": "wheel", "components": [{"type": "Wheel"}]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:3:34: Probe.Partner: 'wheel' has no component Probe"}},
        {"wrong component type",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "components": [
    {"type": "Probe", "Partner": {"node": "wheel", "component": "Wheel"}}
  ]},
  {"name": "wheel", "components": [{"type": "Wheel"}]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:3:34: Probe.Partner: expected a reference to Probe, got Wheel on 'wheel'"}},
        {"malformed JSON",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car" "components": []}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:2:18: Missing ',' or '}' in object declaration"}},
        {"duplicate key",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "name": "bus"}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:2:19: Duplicate key: 'name'"}},
        {"unreadable file",
         {},
         "scenes/none.json",
         {"@/scenes/none.json: cannot read: No such file or directory"}},
        {"every error in a file, in file order",
         {{"scenes/bad.json", R"({"nodes": [
  {"name": "car", "postion": [0, 0], "components": [
    {"type": "Kitchen", "Gears": {"Ratios": [3, "x"]}, "Spares": [{"FinalDrive": true}, {"Finaldrive": 1}],
     "DriveType": "Fwd", "Small": 300, "Count": 1.5, "Offset": [1, 2], "Config": "Setings", "Spawn": "van"}
  ]}
]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:2:19: node 'car': postion: unknown field",
          "@/scenes/bad.json:3:49: Kitchen.Gears.Ratios[1]: expected number, got string",
          "@/scenes/bad.json:3:82: Kitchen.Spares[0].FinalDrive: expected number, got boolean",
          "@/scenes/bad.json:3:90: Kitchen.Spares[1].Finaldrive: unknown field",
          "@/scenes/bad.json:4:19: Kitchen.DriveType: unknown Drive 'Fwd' (expected Front, Rear, All)",
          "@/scenes/bad.json:4:35: Kitchen.Small: 300 is out of range (0..255)",
          "@/scenes/bad.json:4:49: Kitchen.Count: expected integer, got 1.5",
          "@/scenes/bad.json:4:64: Kitchen.Offset: expected [x, y, z], got 2 elements",
          "@/scenes/bad.json:4:82: Kitchen.Config: asset 'Setings' not found",
          "@/scenes/bad.json:4:102: Kitchen.Spawn: template 'van' not found"}},
        {"duplicate id",
         {{"scenes/bad.json", R"({"nodes": [{"name": "a", "id": "x"},
  {"name": "b", "id": "x"}]})"}},
         "scenes/bad.json",
         {"@/scenes/bad.json:2:23: node 'b': id 'x' is used twice in this file"}},
        {"template errors are the template's",
         {{"scenes/bad.json", R"({"nodes": [{"template": "truck"}, {"template": "truck"},
  {"template": "lorry"}]})"},
          {"templates/truck.json", kTruck}},
         "scenes/bad.json",
         {"@/scenes/bad.json:2:16: template 'lorry' not found",
          "@/templates/truck.json:2:31: Wheel.Radius: expected number, got string"}},
        {"template checked alone",
         {{"templates/truck.json", kTruck}},
         "templates/truck.json",
         {"@/templates/truck.json:2:31: Wheel.Radius: expected number, got string"}},
        {"data asset",
         {{"Settings.json", R"({"Gravity": "down",
  "Lapz": 3})"}},
         "Settings.json",
         {"@/Settings.json:1:13: Settings.Gravity: expected number, got string",
          "@/Settings.json:2:3: Settings.Lapz: unknown field"}},
        {"data asset of an unknown type",
         {{"ai/easy.json", R"({"type": "AIConfig"})"}},
         "ai/easy.json",
         {"@/ai/easy.json:1:10: unknown asset type 'AIConfig'"}},
        {"scene list",
         {{"scenes.json", R"({"scenes": ["menu", "nowhere", "menu"]})"},
          {"scenes/menu.json", R"({"nodes": []})"}},
         "scenes.json",
         {"@/scenes.json:1:21: scene 'nowhere' not found (@/scenes/nowhere.json)",
          "@/scenes.json:1:32: scene 'menu' is listed twice"}},
    };
}

// Runs each row through CheckFile, and the scene rows through a real load as well, expecting
// identical messages.
TEST_F(JsonSceneTest, ReportsEveryErrorAtItsPlace) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.what);
        // A new folder per row keeps files of earlier rows, and the fixture's pickup template,
        // from satisfying a lookup that should fail.
        test::TempAssets folder;
        for (const auto& [path, text] : bad.files)
            folder.Write(path, text);
        std::vector<std::string> expected;
        for (std::string line : bad.errors) {
            // Loops because the missing scene's line in the scene list row names two paths.
            for (auto at = line.find('@'); at != std::string::npos; at = line.find('@'))
                line.replace(at, 1, folder.Root().string());
            expected.push_back(line);
        }
        const std::size_t live = t.host.Objects().LiveCount();
        // Whole vectors are compared, so an extra, missing or reordered message fails. CheckFile
        // receives a path and a registry but no host, and has to find neighbouring templates and
        // assets from the path.
        EXPECT_EQ(engine::CheckFile(folder.Root() / bad.check, t.Registry()), expected);
        EXPECT_EQ(t.host.Objects().LiveCount(), live);  // checking builds nothing here

        // A scene with errors is not loaded: its errors are logged and nothing of it stays or wakes.
        if (bad.check.rfind("scenes/", 0) != 0) continue;
        test::TestHost loader;
        test::RegisterTestTypes(loader.Registry());
        // Gives the active scene some content before the load. The root count of zero below shows
        // that this node does not survive the failed load either.
        loader.host.CreateNode("before");
        engine::JsonResources::Install(loader.host, folder.Root());
        // LoadSceneNow wants the bare scene name: "scenes/bad.json" becomes "bad".
        const std::string name = std::filesystem::path(bad.check).stem().string();
        EXPECT_FALSE(loader.host.LoadSceneNow(name));
        EXPECT_EQ(loader.Errors(), expected);
        EXPECT_EQ(loader.host.ActiveScene().RootCount(), 0u);
        EXPECT_TRUE(Journal(loader).empty());
        // The components are counted after a frame, which gives the host time to finish removing
        // anything it had built.
        loader.Frame();
        EXPECT_EQ(loader.host.LiveComponentCount(), 0u);
    }
}

// The two nodes refer to each other, and the first refers forward to one later in the file. Both
// journal lines can be complete only if all fields and references are set before the first
// component wakes.
TEST_F(JsonSceneTest, AwakeSeesEveryFieldAndReference) {
    assets.Write("scenes/pair.json", R"({"nodes": [
        {"name": "first", "components": [{"type": "Probe", "Value": 1, "Peer": "second", "Partner": "second"}]},
        {"name": "second", "components": [{"type": "Probe", "Value": 2, "Peer": "first", "Partner": "first"}]}]})");
    Install(t);
    ASSERT_TRUE(t.host.LoadSceneNow("pair"));
    EXPECT_EQ(Journal(t), (std::vector<std::string>{"first: Value=1 Peer=second Partner=second type=Probe",
                                                    "second: Value=2 Peer=first Partner=first type=Probe"}));
}

TEST_F(JsonSceneTest, InstantiatesTemplatesWithTheirOwnReferences) {
    Install(t);
    Node& parent = t.host.CreateNode("parent");
    // The offset makes world and local space differ, so the position check on the second instance
    // below can tell them apart.
    parent.SetLocalPosition({100, 0, 0});
    const host::TemplateRef<Probe> pickup("pickup");
    // A TemplateRef typed with a component returns that component from the new root, not the node.
    Probe* a = host::Instantiate(t.host, pickup);
    Probe* b = host::Instantiate(t.host, pickup, Vector3(1, 2, 3), Quaternion::Euler(0, 45, 0), &parent);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (Probe* p : {a, b}) {
        Node& bed = p->GetNode().GetChild(0);
        // Each copy must point at its own bed. References resolved once and shared would make both
        // copies point at the same one.
        EXPECT_EQ(p->Peer.Get(), &bed);
        EXPECT_EQ(p->Partner.Get(), bed.GetComponent<Probe>());
    }
    EXPECT_EQ(b->GetNode().Parent(), &parent);
    // The position given to Instantiate is in world space: it stays (1, 2, 3) although the parent
    // stands at x = 100.
    EXPECT_EQ(b->GetNode().Position(), Vector3(1, 2, 3));
    // Two Probes per instance, on the root and on the bed, times two instances.
    EXPECT_EQ(Journal(t).size(), 4u);
    EXPECT_EQ(Journal(t)[0], "Pickup: Value=0 Peer=bed Partner=bed type=Probe");
    // The beds sit under roots with different placement, yet their hashes match, so the hash of a
    // node does not take in its ancestors.
    EXPECT_EQ(host::StateHash(a->GetNode().GetChild(0)), host::StateHash(b->GetNode().GetChild(0)));

    // A root without the wanted component: nothing of the instance wakes, and it goes.
    const std::size_t roots = t.host.ActiveScene().RootCount();
    EXPECT_EQ(host::Instantiate(t.host, host::TemplateRef<Wheel>("pickup")), nullptr);
    EXPECT_EQ(Journal(t).size(), 4u);
    EXPECT_EQ(t.Errors(),
              std::vector<std::string>{"Template 'pickup': its root Pickup has no component Wheel"});
    // The rejected instance need not be gone at once, so the roots are counted after a frame.
    t.Frame();
    EXPECT_EQ(t.host.ActiveScene().RootCount(), roots);

    EXPECT_EQ(host::Instantiate(t.host, "van"), nullptr);
    EXPECT_EQ(t.Errors().back(), At("Template 'van' not found (@/templates/van.json)"));
}

// Two attempts leave two log lines in total. The located error appears once, not once per attempt,
// so a template instantiated repeatedly does not flood the log.
TEST_F(JsonSceneTest, BrokenTemplateIsReportedOnceInFull) {
    assets.Write("templates/truck.json", kTruck);
    Install(t);
    EXPECT_EQ(host::Instantiate(t.host, "truck"), nullptr);
    EXPECT_EQ(host::Instantiate(t.host, "truck"), nullptr);
    EXPECT_EQ(t.Errors(), (std::vector<std::string>{
                              At("@/templates/truck.json:2:31: Wheel.Radius: expected number, got string"),
                              "Template 'truck' has errors and cannot be instantiated"}));
    t.Frame();
    EXPECT_EQ(t.host.LiveComponentCount(), 0u);
}

TEST_F(JsonSceneTest, DataAssetsLoadOnceAndMissingOnesAreLoggedOnce) {
    Install(t);
    auto settings = host::Resources::Load<test::Settings>(t.host, "Settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Gravity, -3);
    EXPECT_EQ(settings->Title, "Test");
    EXPECT_EQ(settings->Laps, 3);  // not in the file: the default
    // Compares pointers, not contents: the second load must hand back the same object. The
    // AssetRef below has to reach that object too.
    EXPECT_EQ(host::Resources::Load<test::Settings>(t.host, "Settings"), settings);
    host::AssetRef<test::Settings> ref("Settings");
    EXPECT_EQ(ref.Get(t.host), settings.get());

    // Asked for twice but logged once, so a failed load has to be remembered as well as a
    // successful one.
    EXPECT_EQ(host::Resources::Load<test::Settings>(t.host, "Nope"), nullptr);
    EXPECT_EQ(host::Resources::Load<test::Settings>(t.host, "Nope"), nullptr);
    EXPECT_EQ(t.Errors(),
              std::vector<std::string>{At("@/Nope.json: cannot read: No such file or directory")});

    // A file naming another type is not taken for this one.
    assets.Write("Other.json", R"({"type": "Kitchen"})");
    // The file was written after Install and is still found, so assets are read when asked for.
    // Kitchen is registered as a component, which does not make it an asset type.
    EXPECT_EQ(host::Resources::Load<test::Settings>(t.host, "Other"), nullptr);
    EXPECT_EQ(t.Errors().back(), At("@/Other.json:1:10: unknown asset type 'Kitchen'"));

    const std::string saved = engine::SaveAsset(t.Registry(), *settings);
    // Fields the file left out, such as Laps, are saved with their current values, and the enum is
    // written by name.
    EXPECT_EQ(saved,
              "{\n  \"type\": \"Settings\",\n  \"Gravity\": -3,\n  \"Laps\": 3,\n  \"Title\": \"Test\",\n"
              "  \"DefaultDrive\": \"Rear\"\n}\n");
}

// Scene switching through the scene list installed with the resources.
class SceneSwitchTest : public JsonSceneTest {
protected:
    // The scene list has to be on disk before Install, which takes it in. A scene's index is its
    // place in that list: menu is 0 and city is 1.
    SceneSwitchTest() {
        assets.Write("scenes.json", R"({"scenes": ["menu", "city"]})");
        assets.Write("scenes/menu.json", R"({"nodes": [{"name": "menu node"}]})");
        assets.Write("scenes/city.json", R"({"nodes": [{"name": "city node"}]})");
        Install(t);
    }
    std::string Active() { return t.host.ActiveScene().Name(); }
    // Gives an empty string for a scene without roots, so GetRoot(0) is not called on one.
    std::string FirstRoot() {
        return t.host.ActiveScene().RootCount() ? t.host.ActiveScene().GetRoot(0).Name() : std::string();
    }
};

TEST_F(SceneSwitchTest, LoadsByNameAndIndexAtTheEndOfTheFrame) {
    EXPECT_EQ(t.host.SceneList(), (std::vector<std::string>{"menu", "city"}));
    // True means that the request was accepted. The switch itself waits for the end of the frame,
    // unlike LoadSceneNow.
    ASSERT_TRUE(t.host.LoadScene("city"));
    EXPECT_EQ(Active(), "");  // not before the frame ends
    t.Frame();
    EXPECT_EQ(Active(), "city");
    EXPECT_EQ(t.host.ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(FirstRoot(), "city node");

    ASSERT_TRUE(t.host.LoadScene(0));
    t.Frame();
    EXPECT_EQ(Active(), "menu");
    EXPECT_EQ(FirstRoot(), "menu node");

    // An unknown name and an index one past the end are refused at the call, each with one logged
    // error, and the active scene stays.
    EXPECT_FALSE(t.host.LoadScene("nowhere"));
    EXPECT_FALSE(t.host.LoadScene(2));
    t.Frame();
    EXPECT_EQ(Active(), "menu");
    EXPECT_EQ(t.Errors().size(), 2u);
    EXPECT_EQ(t.Errors()[0], "Scene 'nowhere' is not in the scene list");
}

TEST_F(SceneSwitchTest, KeptNodesSurviveTheSwitch) {
    ASSERT_TRUE(t.host.LoadSceneNow("menu"));
    Node& keeper = t.host.CreateNode("keeper");
    // Adds the component through the registry by type name, the same name that the files use.
    t.Registry().Find("Probe")->Create(keeper);
    t.host.DontDestroyOnLoad(keeper);
    // A Ref turns false once its node is destroyed, so both nodes can be tested after the switch
    // where a plain pointer would dangle.
    host::Ref<Node> kept = &keeper;
    host::Ref<Node> menuNode = &t.host.ActiveScene().GetRoot(0);
    t.host.LoadScene("city");
    t.Frame();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(menuNode);
    EXPECT_EQ(kept->GetScene(), &t.host.PersistentScene());
    // The city scene has no Probe, so the one found is the keeper's: the search covers the
    // persistent scene too.
    EXPECT_EQ(t.host.FindComponents<Probe>().size(), 1u);
}

}  // namespace
