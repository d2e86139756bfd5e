/*
 * Checks what is built on reflected fields: enum names, field walking, the type registry, cloning,
 * state hashing and template loading without a resource service. Registered types are created
 * through their registry record, which stamps the type name before Awake runs. Awake lines
 * collected in a journal held by the host let the tests see what a component looked like at that
 * moment. The clone tests copy one small tree with references inside and outside it, while the
 * hash tests build separate worlds and compare their hashes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/reflect/Clone.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Reflect.h"
#include "host/reflect/Resources.h"
#include "host/reflect/StateHash.h"
#include "support/ReflectTypes.h"
#include "support/TestHost.h"

using host::Node;
using host::Quaternion;
using host::Vector3;
using test::Counter;
using test::Drive;
using test::Kitchen;
using test::Probe;
using test::Wheel;

namespace {

// The tests add this with AddComponent and leave it out of the registry, to see how cloning and
// naming treat such a type.
struct Unregistered : host::Component {
    explicit Unregistered(Node& node) : Component(node) {}
};

// Its field name is reserved for components, so registering it must fail the invariant check.
struct BadField : host::Component {
    explicit BadField(Node& node) : Component(node) {}
    bool enabled = true;
    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(BadField, enabled)); }
};

// Only declared: a template reference does not need its component type complete.
class DeclaredLater;

// Holds a single reference and a list of them, so a walk has to enter the vector as well.
struct SpawnList {
    host::TemplateRef<DeclaredLater> Spawn{"later"};
    std::vector<host::TemplateRef<DeclaredLater>> More;
    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(SpawnList, Spawn), ZORVAN_FIELD(SpawnList, More));
    }
};

// The asset counterpart of BadField: here the reserved name is 'type'.
struct BadAsset {
    int type = 0;
    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(BadAsset, type)); }
};

class ReflectTest : public ::testing::Test {
protected:
    // Registration comes before any test body, because Add looks types up in this registry.
    ReflectTest() { test::RegisterTestTypes(t.Registry()); }

    test::TestHost t;
    // Refers into t, so t has to be declared first.
    host::Host& host = t.host;
    const std::vector<std::string>& Journal() { return host.Statics<test::AwakeJournal>().lines; }

    // Creates the component through its registry record instead of AddComponent, so it gets its
    // type name. T must be registered, since the result of Find is dereferenced at once. The cast
    // is sound because the record was looked up by T's own type.
    template <class T>
    T* Add(Node& n) {
        return static_cast<T*>(t.Registry().Find(std::type_index(typeid(T)))->Create(n));
    }
};

TEST(EnumInfoTest, NamesNonContiguousValues) {
    EXPECT_EQ(host::EnumName(Drive::All), "All");
    EXPECT_EQ(host::EnumFromName<Drive>("Rear"), Drive::Rear);
    EXPECT_EQ(host::EnumFromName<Drive>("rear"), std::nullopt);
    // No enumerator has the value 3, so the name is empty rather than that of a neighbour.
    EXPECT_EQ(host::EnumName(static_cast<Drive>(3)), "");
    const host::EnumInfo& info = host::EnumInfoOf<Drive>();
    EXPECT_EQ(info.TypeName(), "Drive");
    ASSERT_EQ(info.Entries().size(), 3u);
    // The third entry has the value 4: entries are indexed by position, not by enum value.
    EXPECT_EQ(info.Entries()[2].value, 4);
}

TEST(ReflectKindsTest, TemplateReferencesNeedNoCompleteType) {
    // Records asset keys in the order they are visited. The single field comes first, then the
    // list elements one by one, which gives later, a, b.
    struct Keys : host::FieldWalker {
        std::vector<std::string> seen;
        void Asset(std::string_view, host::AssetKey& key) override {
            seen.push_back(key.Key());
            EXPECT_EQ(key.AssetKind(), host::AssetKey::Kind::Template);
        }
    } keys;
    SpawnList list;
    list.More = {"a", "b"};
    host::VisitFields(keys, list);
    EXPECT_EQ(keys.seen, (std::vector<std::string>{"later", "a", "b"}));
}

TEST_F(ReflectTest, RegistryStampsTheNameBeforeAwake) {
    Node& n = host.CreateNode("n");
    Probe* p = Add<Probe>(n);
    ASSERT_EQ(Journal().size(), 1u);
    // The line is written during Awake, so type=Probe shows that the name was already set by then.
    // The fields still have their defaults, because Add returns only after Awake has run.
    EXPECT_EQ(Journal()[0], "n: Value=0 Peer=none Partner=none type=Probe");
    EXPECT_EQ(p->TypeName(), "Probe");
    EXPECT_EQ(t.Registry().Find("Probe")->type, std::type_index(typeid(Probe)));
    EXPECT_EQ(t.Registry().FindFor(*p), t.Registry().Find("Probe"));
    // Lookup by name is case-sensitive.
    EXPECT_EQ(t.Registry().Find("probe"), nullptr);
    // A type without a record still gets a readable name, which error messages can use.
    EXPECT_EQ(t.Registry().NameOf(std::type_index(typeid(Unregistered))), "Unregistered");
    EXPECT_NE(t.Registry().FindAsset("Settings"), nullptr);
}

TEST_F(ReflectTest, RegistryRejectsConflicts) {
#if defined(ZORVAN_ASSERTS)
    // Repeating the same type under the same name is accepted; a second type under that name is
    // not.
    t.Registry().Register<Probe>("Probe");
    // A death test runs its statement in a child process, so the registry checked at the end is
    // not touched by the failed calls.
    EXPECT_DEATH(t.Registry().Register<Wheel>("Probe"), "'Probe' is registered twice, for Probe and Wheel");
    EXPECT_DEATH(t.Registry().Register<BadField>("BadField"), "BadField: a field cannot be called 'enabled'");
    EXPECT_DEATH(t.Registry().RegisterAsset<BadAsset>("BadAsset"),
                 "BadAsset: a field cannot be called 'type'");
    EXPECT_EQ(t.Registry().Find("Probe")->type, std::type_index(typeid(Probe)));
#else
    GTEST_SKIP() << "invariant checks are compiled out of release builds";
#endif
}

// The tree every clone test copies, with references inside it and one leaving it.
struct Car {
    Node* root;
    Node* wheel;
    // Not under root, so references to it must survive cloning unchanged.
    Node* outside;
    Kitchen* kitchen;
    Probe* probe;
    // Sits on the outside node.
    Wheel* spare;
};

class CloneTest : public ReflectTest {
protected:
    // Fills the tree with distinct values, so a field that was skipped in a copy shows up in the
    // comparisons. Components are created first and linked afterwards, since the references need
    // their targets to exist.
    Car Build() {
        Car c{};
        c.outside = &host.CreateNode("garage");
        c.spare = Add<Wheel>(*c.outside);
        c.root = &host.CreateNode("car");
        c.root->SetLocalPosition({1, 2, 3});
        c.wheel = &host.CreateNode("wheel", c.root);
        c.wheel->SetLocalPosition({0.5f, 0, 0});
        c.wheel->SetTag("Wheel");
        c.wheel->SetLayer(9);
        c.probe = Add<Probe>(*c.wheel);
        c.probe->Value = 7;
        c.probe->Peer = c.root;
        // A reference to itself must end up pointing at the copy, not at the source.
        c.probe->Partner = c.probe;
        c.kitchen = Add<Kitchen>(*c.root);
        c.kitchen->Count = 42;
        c.kitchen->Label = "copy me";
        c.kitchen->Response = host::Curve::Linear(0, 0, 1, 2);
        c.kitchen->Target = c.wheel;
        c.kitchen->Partner = c.probe;
        c.kitchen->SpareWheel = c.spare;
        c.kitchen->Gears.Shifter = c.wheel;
        // Mixes targets inside and outside the tree, in a fixed order, so each element has to be
        // remapped on its own.
        c.kitchen->Targets = {c.wheel, c.outside, c.root};
        c.kitchen->SetEnabled(false);
        // Drops the line written while building, so the journal holds just what the copies add.
        host.Statics<test::AwakeJournal>().lines.clear();
        return c;
    }
};

TEST_F(CloneTest, RemapsReferencesIntoTheCopyAndKeepsOutsideOnes) {
    Car c = Build();
    // The whole tree has to be copied before references can be remapped: the kitchen on the root
    // points at a wheel and a probe further down.
    Node* copy = host::Clone(*c.root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, c.root);
    ASSERT_EQ(copy->ChildCount(), 1u);
    Node* wheel = &copy->GetChild(0);
    auto* kitchen = copy->GetComponent<Kitchen>();
    auto* probe = wheel->GetComponent<Probe>();
    ASSERT_NE(kitchen, nullptr);
    ASSERT_NE(probe, nullptr);

    EXPECT_EQ(kitchen->Target.Get(), wheel);
    EXPECT_EQ(kitchen->Partner.Get(), probe);
    EXPECT_EQ(kitchen->Gears.Shifter.Get(), wheel);
    EXPECT_EQ(kitchen->SpareWheel.Get(), c.spare);  // outside the source: unchanged
    ASSERT_EQ(kitchen->Targets.size(), 3u);
    EXPECT_EQ(kitchen->Targets[0].Get(), wheel);
    EXPECT_EQ(kitchen->Targets[1].Get(), c.outside);
    EXPECT_EQ(kitchen->Targets[2].Get(), copy);
    EXPECT_EQ(probe->Peer.Get(), copy);
    EXPECT_EQ(probe->Partner.Get(), probe);
    // The source is untouched.
    EXPECT_EQ(c.kitchen->Target.Get(), c.wheel);
    EXPECT_EQ(c.probe->Partner.Get(), c.probe);

    EXPECT_EQ(kitchen->Count, 42);
    EXPECT_EQ(kitchen->Label, "copy me");
    EXPECT_EQ(kitchen->Response, c.kitchen->Response);
    EXPECT_FALSE(kitchen->Enabled());
    EXPECT_EQ(kitchen->TypeName(), "Kitchen");
    EXPECT_EQ(wheel->Tag(), "Wheel");
    EXPECT_EQ(wheel->Layer(), 9);
    EXPECT_EQ(wheel->LocalPosition(), Vector3(0.5f, 0, 0));
    EXPECT_EQ(copy->LocalPosition(), Vector3(1, 2, 3));
    // Awake ran once everything was in place.
    ASSERT_EQ(Journal().size(), 1u);
    // Value, Peer and Partner already have their copied values here, unlike the line logged for a
    // freshly added Probe. Awake therefore has to wait until fields are copied and references
    // remapped.
    EXPECT_EQ(Journal()[0], "wheel: Value=7 Peer=car Partner=wheel type=Probe");
    // Copy and source hash alike although they are different nodes, so references inside the tree
    // cannot be hashed by instance id.
    EXPECT_EQ(host::StateHash(*copy), host::StateHash(*c.root));
}

TEST_F(CloneTest, PlacesTheCopy) {
    Car c = Build();
    Node& parent = host.CreateNode("parent");
    parent.SetLocalPosition({10, 0, 0});
    Node* under = host::Clone(*c.wheel, &parent);
    EXPECT_EQ(under->Parent(), &parent);
    EXPECT_EQ(under->LocalPosition(), Vector3(0.5f, 0, 0));  // local pose kept under a parent
    Node* loose = host::Clone(*c.wheel);
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(loose->Position(), c.wheel->Position());  // world pose kept at the root
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    // The position and rotation given are in world space. The parent sits at x = 10, so the world
    // x of 5 asked for here means a local x of -5.
    Node* placed = host::Clone(*c.root, Vector3(5, 5, 5), turn, &parent);
    EXPECT_EQ(placed->Position(), Vector3(5, 5, 5));
    EXPECT_TRUE(host::Approximately(placed->Rotation(), turn));
}

TEST_F(CloneTest, CopiesComponentsAndLeavesUnregisteredOnesOut) {
    Car c = Build();
    // Added directly, so it has no registry record to copy from.
    c.root->AddComponent<Unregistered>();
    Counter* counter = Add<Counter>(*c.root);
    counter->Step = 3;
    counter->ticks = 99;  // run-time state does not travel
    // Cloning a component clones its whole node and returns the matching component of the copy.
    Probe* probeCopy = host::Clone(*c.probe);
    ASSERT_NE(probeCopy, nullptr);
    EXPECT_NE(probeCopy, c.probe);
    EXPECT_EQ(probeCopy->Partner.Get(), probeCopy);
    EXPECT_EQ(probeCopy->Peer.Get(), c.root);  // the clone is of the wheel: its parent is outside

    Node* copy = host::Clone(*c.root);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    ASSERT_NE(copy->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Counter>()->Step, 3);
    EXPECT_EQ(copy->GetComponent<Counter>()->ticks, 0);
    // One error, not two: the first clone covered the wheel, and the unregistered component sits
    // on the root, which only the second clone copies.
    ASSERT_EQ(t.Errors().size(), 1u);
    EXPECT_NE(t.Errors()[0].find("Unregistered is not registered"), std::string::npos) << t.Errors()[0];
}

TEST_F(CloneTest, InactiveCopyWaitsToWake) {
    Car c = Build();
    c.root->SetActive(false);
    Node* copy = host::Clone(*c.root);
    EXPECT_FALSE(copy->ActiveSelf());
    // The copy takes over the inactive flag before anything wakes, so Awake is held back until
    // SetActive(true).
    EXPECT_TRUE(Journal().empty());
    copy->SetActive(true);
    EXPECT_EQ(Journal().size(), 1u);
}

// Builds the same small world; `junk` shifts every instance id without changing the world.
void BuildWorld(test::TestHost& t, int junk, const std::function<void(Node&, Kitchen&)>& change = {}) {
    test::RegisterTestTypes(t.Registry());
    for (int i = 0; i < junk; ++i)
        t.host.Destroy(t.host.CreateNode("junk"));
    // Runs a zero-length frame so the destroyed junk is gone before the world is built. It runs
    // with no junk too, which keeps the frame counts of compared worlds equal.
    t.host.Frame(0);
    Node& root = t.host.CreateNode("root");
    Node& child = t.host.CreateNode("child", &root);
    auto* k = static_cast<Kitchen*>(t.Registry().Find("Kitchen")->Create(root));
    t.Registry().Find("Counter")->Create(child);
    k->Target = child;
    k->Ratio = 0.5f;
    if (change) change(root, *k);
}

TEST(StateHashTest, SameWorldSameHashWhateverTheIds) {
    test::TestHost a, b;
    BuildWorld(a, 0);
    // Five extra nodes come and go first, so the ids differ while the contents match.
    BuildWorld(b, 5);
    EXPECT_EQ(host::StateHash(a.host), host::StateHash(b.host));
}

TEST(StateHashTest, EveryPartOfTheWorldCounts) {
    test::TestHost base;
    BuildWorld(base, 0);
    const std::uint64_t reference = host::StateHash(base.host);
    // Each entry makes one small change that must alter the hash. The field bit case moves a float
    // by the smallest possible step. The last case changes ticks, which cloning leaves behind but
    // the hash must include.
    const std::vector<std::pair<const char*, std::function<void(Node&, Kitchen&)>>> changes = {
        {"name", [](Node& n, Kitchen&) { n.SetName("Root"); }},
        {"tag", [](Node& n, Kitchen&) { n.SetTag("Player"); }},
        {"layer", [](Node& n, Kitchen&) { n.SetLayer(3); }},
        {"active", [](Node& n, Kitchen&) { n.GetChild(0).SetActive(false); }},
        {"negative zero",
         [](Node& n, Kitchen&) {
             // Compares equal to 0.0f but differs in its sign bit, so the hash has to look at
             // bits, not at float equality.
             n.SetLocalPosition({-0.0f, 0, 0});
         }},
        {"scale",
         [](Node& n, Kitchen&) {
             n.SetLocalScale({1, 1, 2});
         }},
        {"enabled", [](Node&, Kitchen& k) { k.SetEnabled(false); }},
        {"field bit", [](Node&, Kitchen& k) { k.Ratio = std::nextafter(0.5f, 1.0f); }},
        {"nested field", [](Node&, Kitchen& k) { k.Gears.Ratios.push_back(1); }},
        {"reference", [](Node& n, Kitchen& k) { k.Target = &n; }},
        {"asset key", [](Node&, Kitchen& k) { k.Config.SetKey("Settings"); }},
        {"run-time state", [](Node& n, Kitchen&) { n.GetChild(0).GetComponent<Counter>()->ticks = 1; }},
    };
    for (const auto& [what, change] : changes) {
        // A fresh host for each change, so changes do not add up.
        test::TestHost t;
        BuildWorld(t, 0, change);
        EXPECT_NE(host::StateHash(t.host), reference) << what;
    }
}

TEST_F(ReflectTest, InstantiateWithoutResourcesIsLogged) {
    // Without a service each call returns null and logs one error, which makes three in all.
    EXPECT_EQ(host::Instantiate(host, "templates/car"), nullptr);
    EXPECT_EQ(host::Instantiate(host, host::TemplateRef<Probe>("car")), nullptr);
    EXPECT_EQ(host::Resources::Load<test::Settings>(host, "Settings"), nullptr);
    ASSERT_EQ(t.Errors().size(), 3u);
    EXPECT_EQ(t.Errors()[0], "No resource service is installed: cannot instantiate template 'templates/car'");
    EXPECT_EQ(t.Errors()[2], "No resource service is installed: cannot load 'Settings'");
}

}  // namespace
