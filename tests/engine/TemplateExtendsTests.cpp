/*
 * Checks templates that build on another template through "extends". Files are written to a
 * temporary assets folder, JsonResources is installed over it, and the template is instantiated by
 * key. One test follows a three-level chain and inspects the merged nodes; the other expects a
 * located error and no instance when the base cannot be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/JsonResources.h"
#include "host/reflect/Resources.h"
#include "support/ReflectTypes.h"
#include "support/TestHost.h"

using host::Node;
using test::Probe;
using test::Wheel;

namespace {

// The bed has two Wheels so that merging must also tell components of the same type apart.
constexpr const char* kBase = R"({
  "name": "Base", "tag": "Player",
  "components": [{"type": "Probe", "Value": 1, "Peer": "bed"}],
  "children": [
    {"name": "bed", "id": "bed", "components": [{"type": "Wheel", "Radius": 0.3}, {"type": "Wheel", "Radius": 0.4}]},
    {"name": "cab", "components": [{"type": "Probe", "Value": 5}]}
  ]
})";

class TemplateExtendsTest : public ::testing::Test {
protected:
    TemplateExtendsTest() {
        test::RegisterTestTypes(t.Registry());
        assets.Write("templates/base.json", kBase);
    }
    std::string At(const std::string& line) const {
        std::string out = line;
        if (auto at = out.find('@'); at != std::string::npos) out.replace(at, 1, assets.Root().string());
        return out;
    }
    test::TestHost t;
    test::TempAssets assets;
};

// Components match by type and order, children by name. The bare first Wheel keeps 0.3 and the
// second changes 0.4 to 0.5. A child with no match in the base, like roof, is appended.
TEST_F(TemplateExtendsTest, ChildOverridesMergeByComponentTypeAndChildName) {
    assets.Write("templates/child.json", R"({
      "extends": "base", "name": "Child",
      "children": [
        {"name": "bed", "components": [{"type": "Wheel"}, {"type": "Wheel", "Radius": 0.5}]},
        {"name": "cab", "active": false},
        {"name": "roof", "components": [{"type": "Probe", "Value": 9}]}
      ]
    })");
    assets.Write("templates/grandchild.json",
                 R"({"extends": "child", "components": [{"type": "Probe", "Value": 2}]})");
    engine::JsonResources::Install(t.host, assets.Root());
    Probe* p = host::Instantiate(t.host, host::TemplateRef<Probe>("grandchild"));
    ASSERT_NE(p, nullptr) << ::testing::PrintToString(t.Errors());
    Node& root = p->GetNode();
    // The grandchild sets no name, so the nearest one up the chain wins; the tag comes from the
    // base.
    EXPECT_EQ(root.Name(), "Child");
    EXPECT_EQ(root.Tag(), "Player");
    EXPECT_EQ(p->Value, 2);
    ASSERT_EQ(root.ChildCount(), 3u);
    // The base's reference to "bed" still resolves after the merge.
    EXPECT_EQ(p->Peer.Get(), &root.GetChild(0));
    auto wheels = root.GetChild(0).GetComponents<Wheel>();
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_FLOAT_EQ(wheels[0]->Radius, 0.3f);
    EXPECT_FLOAT_EQ(wheels[1]->Radius, 0.5f);
    EXPECT_FALSE(root.GetChild(1).ActiveSelf());
    EXPECT_EQ(root.GetChild(1).GetComponent<Probe>()->Value, 5);
    EXPECT_EQ(root.GetChild(2).Name(), "roof");
    EXPECT_TRUE(t.Errors().empty());
}

TEST_F(TemplateExtendsTest, BadBasesAreReportedAtTheExtends) {
    assets.Write("templates/orphan.json", "{\n  \"extends\": \"nothing\"\n}");
    assets.Write("templates/a.json", "{\n  \"extends\": \"b\"\n}");
    // Closes a loop. Starting from a, the repeat is found while reading b, so the error is placed
    // in b's file.
    assets.Write("templates/b.json", "{\n  \"extends\": \"a\"\n}");
    assets.Write("templates/self.json", "{\"extends\": \"self\"}");
    assets.Write("templates/outside.json", "{\"extends\": \"../x\"}");
    engine::JsonResources::Install(t.host, assets.Root());
    struct Case {
        const char* key;
        std::string line;
    } cases[] = {
        {"orphan", At("@/templates/orphan.json:2:14: extends: template 'nothing' not found")},
        {"a", At("@/templates/b.json:2:14: extends: template 'b' extends itself (a -> b -> a)")},
        {"self", At("@/templates/self.json:1:13: extends: template 'self' extends itself (self -> self)")},
        {"outside",
         At("@/templates/outside.json:1:13: extends: template key '../x' leaves the assets folder")},
    };
    for (const Case& c : cases) {
        // All cases share one host and its log grows, so each case searches only the lines added
        // since this count.
        const std::size_t before = t.Errors().size();
        EXPECT_EQ(host::Instantiate(t.host, c.key), nullptr) << c.key;
        const std::vector<std::string> errors = t.Errors();
        EXPECT_NE(std::find(errors.begin() + static_cast<std::ptrdiff_t>(before), errors.end(), c.line),
                  errors.end())
            << c.key << ": " << ::testing::PrintToString(errors);
    }
}

}  // namespace
