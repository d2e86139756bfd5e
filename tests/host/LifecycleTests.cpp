/*
 * Checks when the host calls each component hook, and what creating, disabling, reparenting and
 * destroying nodes does to that order. Recorder components write every hook they receive into a
 * shared journal; a test acts, runs frames and compares the journal with the exact sequence.
 * Waking happens at once or at the end of a batch, starting waits for the next frame, and
 * destroying waits for the end of the frame. Further tests cover the fixed step, time scaling,
 * lookups and per-host statics.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"

using host::Component;
using host::Host;
using host::Node;
using host::Ref;

namespace {

using Journal = std::vector<std::string>;

// Writes every hook it receives, and runs optional actions from inside them.
class Recorder : public Component {
public:
    Recorder(Node& node, Journal& journal, std::string label)
        : Component(node), journal_(journal), label_(std::move(label)) {}

    std::function<void(Recorder&)> onAwake, onStart, onUpdate, onDestroy;

    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", nullptr); }
    void Start() override { Note("Start", onStart); }
    void FixedUpdate() override { Note("FixedUpdate", nullptr); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", nullptr); }
    void OnDisable() override { Note("OnDisable", nullptr); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

private:
    // Writes the entry before running the action, so hooks set off by the action appear after it:
    // a component added inside a's Update is journalled as a:Update, b:Awake.
    void Note(const char* hook, const std::function<void(Recorder&)>& action) {
        journal_.push_back(label_ + ":" + hook);
        if (action) action(*this);
    }
    Journal& journal_;
    std::string label_;
};

// Empties the journal as it returns it, so each comparison covers only what happened since the
// previous one. Calls that ignore the result are there to drop setup entries.
Journal Take(Journal& j) {
    Journal out;
    out.swap(j);
    return out;
}

class LifecycleTest : public ::testing::Test {
protected:
    Journal journal;  // outlives the host: teardown still writes to it
    Host host;
    // One frame holding exactly one physics step.
    void Frame() { host.Frame(host.GetTime().FixedDeltaTime()); }
};

TEST_F(LifecycleTest, FirstFramesRunHooksInOrder) {
    Node& n = host.CreateNode("a");
    n.AddComponent<Recorder>(journal, "a");
    EXPECT_EQ(Take(journal), (Journal{"a:Awake", "a:OnEnable"}));
    Frame();
    EXPECT_EQ(Take(journal), (Journal{"a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(journal), (Journal{"a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

// Classes that step only in some hooks, one of them through a base that does the stepping.
class OnlyUpdates : public Component {
public:
    OnlyUpdates(Node& node, Journal& journal, std::string label)
        : Component(node), journal_(journal), label_(std::move(label)) {}
    void Update() override { journal_.push_back(label_ + ":Update"); }

private:
    Journal& journal_;
    std::string label_;
};
class InheritsUpdate final : public OnlyUpdates {
public:
    using OnlyUpdates::OnlyUpdates;
    // Overridden to show that Start is not among the hooks HooksOf counts: the class still reports
    // the update hook alone, which it has through its base.
    void Start() override {}
};
class OnlyFixed final : public Component {
public:
    OnlyFixed(Node& node, Journal& journal) : Component(node), journal_(journal) {}

private:
    // Overridden out of reach of the host's look: counts as a hook all the same.
    void FixedUpdate() override { journal_.push_back("fixed:FixedUpdate"); }
    Journal& journal_;
};
static_assert(host::HooksOf<Component>() == 0);
static_assert(host::HooksOf<OnlyUpdates>() == host::kUpdateHook);
static_assert(host::HooksOf<InheritsUpdate>() == host::kUpdateHook);
// Tests a single bit instead of the whole value, unlike its neighbours: the override is private,
// and what matters is that the fixed hook is not missed.
static_assert(host::HooksOf<OnlyFixed>() & host::kFixedUpdateHook);
static_assert(host::HooksOf<Recorder>() ==
              (host::kFixedUpdateHook | host::kUpdateHook | host::kLateUpdateHook));

// Each hook reaches the components that have it, in creation order, also after some were
// destroyed and others created in their place.
TEST_F(LifecycleTest, HooksReachTheirClassesInCreationOrder) {
    Node& n = host.CreateNode("a");
    n.AddComponent<InheritsUpdate>(journal, "inherits");
    n.AddComponent<Component>();
    auto* gone = n.AddComponent<Recorder>(journal, "gone");
    n.AddComponent<OnlyFixed>(journal);
    auto* only = n.AddComponent<OnlyUpdates>(journal, "only");
    Take(journal);
    Frame();
    // The host finishes one hook for all components before it begins the next, and the plain
    // Component takes part in none. InheritsUpdate does get its Start, but that override writes
    // nothing.
    EXPECT_EQ(Take(journal), (Journal{"gone:Start", "gone:FixedUpdate", "fixed:FixedUpdate",
                                      "inherits:Update", "gone:Update", "only:Update", "gone:LateUpdate"}));
    host.Destroy(*gone);
    Frame();
    // Added after the destroyed one is gone, and it must come last: taking over the old place
    // would put new:Update before only:Update.
    n.AddComponent<Recorder>(journal, "new");
    Take(journal);
    Frame();
    EXPECT_EQ(Take(journal), (Journal{"new:Start", "fixed:FixedUpdate", "new:FixedUpdate", "inherits:Update",
                                      "only:Update", "new:Update", "new:LateUpdate"}));
    host.Destroy(*only);
    Frame();
    Take(journal);
    Frame();
    EXPECT_EQ(Take(journal), (Journal{"fixed:FixedUpdate", "new:FixedUpdate", "inherits:Update", "new:Update",
                                      "new:LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    Node& parent = host.CreateNode("p");
    parent.SetActive(false);
    Node& child = host.CreateNode("c", &parent);
    auto* r = child.AddComponent<Recorder>(journal, "c");
    Frame();
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());
    // Activating the parent wakes the child at once, without a frame. The child's own flag was
    // true all along; only the hierarchy kept it asleep.
    parent.SetActive(true);
    EXPECT_EQ(Take(journal), (Journal{"c:Awake", "c:OnEnable"}));
    Frame();
    EXPECT_EQ(journal.front(), "c:Start");
    Take(journal);
    parent.SetActive(false);
    EXPECT_EQ(Take(journal), (Journal{"c:OnDisable"}));
    EXPECT_FALSE(r->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, DisabledComponentAwakesButNeitherEnablesNorStarts) {
    Node& n = host.CreateNode("a");
    {
        // The batch holds back waking until its scope closes, so SetEnabled(false) arrives first.
        // Without it AddComponent would already have run OnEnable.
        Host::AwakeBatch batch(host);
        n.AddComponent<Recorder>(journal, "a")->SetEnabled(false);
    }
    EXPECT_EQ(Take(journal), (Journal{"a:Awake"}));
    Frame();
    EXPECT_TRUE(journal.empty());
    n.GetComponent<Recorder>()->SetEnabled(true);
    Frame();
    EXPECT_EQ(Take(journal), (Journal{"a:OnEnable", "a:Start", "a:FixedUpdate", "a:Update", "a:LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    Node& n = host.CreateNode("a");
    auto* a = n.AddComponent<Recorder>(journal, "a");
    a->onUpdate = [&](Recorder& self) {
        self.onUpdate = nullptr;
        self.GetNode().AddComponent<Recorder>(journal, "b");
    };
    Take(journal);
    Frame();
    // A component born during Update wakes at once but gets no LateUpdate in that frame. Its Start
    // comes in the next frame, ahead of the first step hook.
    EXPECT_EQ(Take(journal),
              (Journal{"a:Start", "a:FixedUpdate", "a:Update", "b:Awake", "b:OnEnable", "a:LateUpdate"}));
    Frame();
    EXPECT_EQ(Take(journal), (Journal{"b:Start", "a:FixedUpdate", "b:FixedUpdate", "a:Update", "b:Update",
                                      "a:LateUpdate", "b:LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRefsThenReadEmpty) {
    Node& n = host.CreateNode("a");
    Node& child = host.CreateNode("child", &n);
    auto* a = n.AddComponent<Recorder>(journal, "a");
    auto* b = host.CreateNode("b").AddComponent<Recorder>(journal, "b");
    child.AddComponent<Recorder>(journal, "child");
    Ref<Node> nodeRef = &n;
    Ref<Node> childRef = &child;
    Ref<Recorder> aRef = a;
    Frame();
    Take(journal);

    // Destroyed during b's update: a gets no more hooks this frame, yet stays readable until the end.
    b->onUpdate = [&](Recorder&) { host.Destroy(n); };
    // Both handlers destroy the same node in one frame, and a, created first, gets there first.
    // The repeated request must not lead to a second OnDestroy.
    a->onUpdate = [&](Recorder&) { host.Destroy(n); };
    Frame();
    const Journal frame = Take(journal);
    // Children go with their parent and after it, so the child's OnDestroy closes the frame.
    EXPECT_EQ(frame.back(), "child:OnDestroy");
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "a:OnDestroy"), 1);
    EXPECT_EQ(std::find(frame.begin(), frame.end(), "child:LateUpdate"), frame.end());
    EXPECT_FALSE(nodeRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(aRef.Get(), nullptr);
    EXPECT_EQ(host.ActiveScene().RootCount(), 1u);
}

TEST_F(LifecycleTest, DestroyOrderIsDisableForAllThenDestroy) {
    Node& n = host.CreateNode("p");
    n.AddComponent<Recorder>(journal, "p");
    host.CreateNode("c", &n).AddComponent<Recorder>(journal, "c");
    Frame();
    Take(journal);
    host.Destroy(n);
    EXPECT_TRUE(n.IsPendingDestroy());
    EXPECT_EQ(n.GetComponent<Recorder>(), nullptr);  // lookups skip what is going away
    Frame();
    // OnDisable and OnDestroy come as a pair for each component, the parent's pair before the
    // child's.
    EXPECT_EQ(Take(journal), (Journal{"p:OnDisable", "p:OnDestroy", "c:OnDisable", "c:OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingManyNodesInOneFrameFreesThemInOrderAndKeepsTheRest) {
    // Roots and children in every order: a child before its parent, a parent before its child,
    // a component of a node going away, and roots kept in between.
    std::vector<Node*> roots;
    for (int i = 0; i < 6; ++i) {
        Node& r = host.CreateNode("r" + std::to_string(i));
        r.AddComponent<Recorder>(journal, r.Name());
        host.CreateNode("c" + std::to_string(i), &r).AddComponent<Recorder>(journal, "c" + std::to_string(i));
        roots.push_back(&r);
    }
    Frame();
    Take(journal);
    // Taken before anything is destroyed, to show afterwards that the references read empty.
    Ref<Node> child0(&roots[0]->GetChild(0)), child2(&roots[2]->GetChild(0)), root4(roots[4]);
    host.Destroy(roots[0]->GetChild(0));
    host.Destroy(*roots[0]);
    host.Destroy(*roots[2]);
    // The parent is already marked here, but its memory stays valid until the end of the frame, so
    // reaching the child through it still works.
    host.Destroy(roots[2]->GetChild(0));
    host.Destroy(*roots[4]->GetComponent<Recorder>());
    host.Destroy(*roots[4]);
    Frame();
    // Keeps the OnDisable and OnDestroy entries only; the surviving roots also wrote their step
    // hooks during this frame.
    std::erase_if(journal, [](const std::string& e) { return e.find(":OnD") == std::string::npos; });
    // Order follows the requests: c0 was named before r0, while r2 came before its child. Naming
    // both, or r4's component and then r4 itself, still gives one pair each. c4 was not named at
    // all and goes with its parent.
    EXPECT_EQ(Take(journal), (Journal{"c0:OnDisable", "c0:OnDestroy", "r0:OnDisable", "r0:OnDestroy",
                                      "r2:OnDisable", "r2:OnDestroy", "c2:OnDisable", "c2:OnDestroy",
                                      "r4:OnDisable", "r4:OnDestroy", "c4:OnDisable", "c4:OnDestroy"}));
    EXPECT_EQ(child0.Get(), nullptr);
    EXPECT_EQ(child2.Get(), nullptr);
    EXPECT_EQ(root4.Get(), nullptr);
    ASSERT_EQ(host.ActiveScene().RootCount(), 3u);
    EXPECT_EQ(host.ActiveScene().GetRoot(0).Name(), "r1");
    EXPECT_EQ(host.ActiveScene().GetRoot(1).Name(), "r3");
    EXPECT_EQ(host.ActiveScene().GetRoot(2).Name(), "r5");
    EXPECT_EQ(host.ActiveScene().GetRoot(2).ChildCount(), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentKeepsTheNode) {
    Node& n = host.CreateNode("a");
    auto* a = n.AddComponent<Recorder>(journal, "a");
    auto* b = n.AddComponent<Recorder>(journal, "b");
    Frame();
    Take(journal);
    host.Destroy(*a);
    Frame();
    // From the request on, a gets no step hooks, though its OnDisable and OnDestroy come only
    // after b's LateUpdate.
    EXPECT_EQ(Take(journal),
              (Journal{"b:FixedUpdate", "b:Update", "b:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_EQ(n.GetComponent<Recorder>(), b);
    EXPECT_EQ(host.LiveComponentCount(), 1u);
}

TEST_F(LifecycleTest, TimedDestroyWaitsForGameTime) {
    Node& n = host.CreateNode("a");
    Ref<Node> ref = &n;
    // At 0.02 s a frame the node is still there after two frames (0.04) and gone after the third
    // (0.06).
    host.Destroy(n, 0.05f);
    Frame();
    Frame();
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ObjectsCreatedInOnDestroyLiveOn) {
    Node& n = host.CreateNode("a");
    auto* a = n.AddComponent<Recorder>(journal, "a");
    Ref<Node> spawned;
    a->onDestroy = [&](Recorder&) { spawned = &host.CreateNode("debris"); };
    host.Destroy(n);
    Frame();
    ASSERT_TRUE(spawned);
    // The destroyed node has left and the one made in its OnDestroy stays, so the same pass must
    // not sweep up new objects.
    EXPECT_EQ(host.ActiveScene().RootCount(), 1u);
}

TEST_F(LifecycleTest, AwakeBatchWakesOnceEverythingExists) {
    Node* seen = nullptr;
    {
        Host::AwakeBatch batch(host);
        Node& a = host.CreateNode("a");
        a.AddComponent<Recorder>(journal, "a")->onAwake = [&](Recorder& self) {
            // Runs when the batch closes, by which time the second root and its child exist,
            // although both were created after this component. Waking at once would find no second
            // root.
            seen = self.GetNode().Parent() ? nullptr : host.ActiveScene().GetRoot(1).Find("x");
        };
        Node& b = host.CreateNode("b");
        host.CreateNode("x", &b).AddComponent<Recorder>(journal, "x");
        EXPECT_TRUE(journal.empty());
    }
    // Waking follows creation order, and each component is enabled directly after its own Awake.
    EXPECT_EQ(Take(journal), (Journal{"a:Awake", "a:OnEnable", "x:Awake", "x:OnEnable"}));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Name(), "x");
}

TEST_F(LifecycleTest, FixedStepsPerFrameAreCappedAndExcessDropped) {
    int steps = 0;
    host.SetPhysicsStep([&](float) { ++steps; });
    // Raised so that the one-second frame is not shortened first; the step cap is then what limits
    // the count.
    host.GetTime().SetMaximumDeltaTime(10.0f);
    host.Frame(1.0f);  // 50 steps due, only 8 run
    EXPECT_EQ(steps, Host::MaxFixedStepsPerFrame);
    steps = 0;
    host.Frame(0.0f);
    EXPECT_EQ(steps, 0);  // not queued for later frames
}

TEST_F(LifecycleTest, FixedStepAccumulatesAcrossFrames) {
    int steps = 0;
    host.SetPhysicsStep([&](float dt) {
        ++steps;
        EXPECT_FLOAT_EQ(dt, 0.02f);
        EXPECT_TRUE(host.GetTime().InFixedTimeStep());
    });
    for (int i = 0; i < 60; ++i)
        host.Frame(1.0f / 60.0f);
    // 60 frames of 1/60 s make one second, or 50 steps of 0.02. Neither value is exact as a float,
    // so the accumulator must not lose a step to rounding.
    EXPECT_EQ(steps, 50);
    EXPECT_NEAR(host.GetTime().Now(), 1.0f, 1e-5f);
    EXPECT_EQ(host.GetTime().FrameCount(), 60);
}

TEST_F(LifecycleTest, TimeScaleScalesGameTimeNotRealTime) {
    host.GetTime().SetTimeScale(0.5f);
    for (int i = 0; i < 10; ++i)
        host.Frame(0.1f);
    // Ten frames of 0.1 s at half speed make 0.5 s of game time, while real time counts the full
    // second. A negative scale is clamped to 0, so game time cannot run backwards.
    EXPECT_NEAR(host.GetTime().Now(), 0.5f, 1e-5f);
    EXPECT_NEAR(host.GetTime().RealtimeSinceStartup(), 1.0f, 1e-5f);
    host.GetTime().SetTimeScale(-3.0f);
    EXPECT_EQ(host.GetTime().TimeScale(), 0.0f);
}

TEST_F(LifecycleTest, LookupsWalkTheHierarchy) {
    Node& root = host.CreateNode("root");
    Node& mid = host.CreateNode("mid", &root);
    Node& leaf = host.CreateNode("leaf", &mid);
    Node& off = host.CreateNode("off", &root);
    auto* rootRec = root.AddComponent<Recorder>(journal, "root");
    auto* midRec = mid.AddComponent<Recorder>(journal, "mid");
    auto* offRec = off.AddComponent<Recorder>(journal, "off");
    off.SetActive(false);
    // The search starts at the leaf itself and climbs to the nearest match, so mid is found before
    // root.
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), midRec);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{rootRec, midRec}));
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true),
              (std::vector<Recorder*>{rootRec, midRec, offRec}));
    EXPECT_EQ(off.GetComponentInParent<Recorder>(), rootRec);  // inactive nodes are passed over
    EXPECT_EQ(off.GetComponentInParent<Recorder>(true), offRec);
    // The path is relative to the node asked and does not include its own name.
    EXPECT_EQ(root.Find("mid/leaf"), &leaf);
    EXPECT_EQ(root.Find("mid/nope"), nullptr);
    EXPECT_TRUE(leaf.IsChildOf(root));
}

TEST_F(LifecycleTest, FindWithTagUsesSceneOrderAndSkipsInactive) {
    Node& a = host.CreateNode("a");
    Node& b = host.CreateNode("b");
    Node& c = host.CreateNode("c", &a);
    for (Node* n : {&a, &b, &c})
        n->SetTag("Respawn");
    b.SetActive(false);
    EXPECT_EQ(host.FindNodesWithTag("Respawn"), (std::vector<Node*>{&a, &c}));
    EXPECT_EQ(host.FindWithTag("Player"), nullptr);
}

TEST_F(LifecycleTest, ReparentingIntoInactiveParentDisables) {
    Node& off = host.CreateNode("off");
    off.SetActive(false);
    Node& n = host.CreateNode("n");
    n.AddComponent<Recorder>(journal, "n");
    Take(journal);
    n.SetParent(&off);
    // Moving under an inactive parent has the same effect as deactivating. On the way back only
    // OnEnable runs, since Awake has already happened.
    EXPECT_EQ(Take(journal), (Journal{"n:OnDisable"}));
    n.SetParent(nullptr);
    EXPECT_EQ(Take(journal), (Journal{"n:OnEnable"}));
    Node& child = host.CreateNode("child", &n);
    // Would make n a descendant of itself. The call changes nothing, and the existing link from
    // child to n stays.
    n.SetParent(&child);
    EXPECT_EQ(n.Parent(), nullptr);  // a cycle is refused
    EXPECT_EQ(child.Parent(), &n);
}

TEST_F(LifecycleTest, StaticsAreFreshPerHost) {
    struct Counter {
        int value = 0;
    };
    host.Statics<Counter>().value = 5;
    Host other;
    // Each host makes its own value on first request, from the type's defaults, so the 5 written
    // to the first host does not carry over.
    EXPECT_EQ(other.Statics<Counter>().value, 0);
    EXPECT_EQ(host.Statics<Counter>().value, 5);
}

}  // namespace
