/*
 * Checks the small free helpers for events, node trees, positions and lists. The event tests call
 * the helper first with no listener and then with one, for host events as well as std::function.
 * The node tests share a small tree built by the fixture and look at what a helper changes and
 * what it must leave alone, such as siblings, parents and the other two coordinates.
 */
#include <gtest/gtest.h>

#include "host/ui/UiRect.h"

#include <functional>
#include <string>
#include <vector>

#include "foundation/ActionExtentions.h"
#include "foundation/OtherExtentions.h"
#include "foundation/TransformExtensions.h"
#include "host/core/Host.h"

namespace {

// Has no behaviour of its own; it gives the component lookups and SetActive something to work on.
class Marker : public host::Component {
public:
    explicit Marker(host::Node& node) : Component(node) {}
};

TEST(ActionExtentions, InvokesOnlyWhenSomeoneListens) {
    host::Event<> none;
    host::Event<float> one;
    host::Event<int, std::string> two;
    ActionExtentions::SafeInvoke(none);
    ActionExtentions::SafeInvoke(one, 1);
    ActionExtentions::SafeInvoke(two, 1, "x");

    std::vector<std::string> seen;
    auto s0 = none.Subscribe([&] { seen.push_back("none"); });
    auto s1 = one.Subscribe([&](float v) { seen.push_back(std::to_string(v)); });
    auto s2 = two.Subscribe([&](int i, std::string s) { seen.push_back(std::to_string(i) + s); });
    ActionExtentions::SafeInvoke(none);
    ActionExtentions::SafeInvoke(one, 2);  // the int converts to the event's float
    ActionExtentions::SafeInvoke(two, 3, "b");
    // The float is expected as std::to_string prints it, 2.000000, which an int passed through
    // unconverted would not give.
    EXPECT_EQ(seen, (std::vector<std::string>{"none", std::to_string(2.0f), "3b"}));

    // Calling an empty std::function directly throws std::bad_function_call, so the helper has to
    // test it first.
    std::function<void()> f0;
    std::function<void(int)> f1;
    std::function<void(int, int)> f2;
    ActionExtentions::SafeInvoke(f0);
    ActionExtentions::SafeInvoke(f1, 1);
    ActionExtentions::SafeInvoke(f2, 1, 2);
    int sum = 0;
    f2 = [&](int a, int b) { sum = a + b; };
    ActionExtentions::SafeInvoke(f2, 4, 5);
    EXPECT_EQ(sum, 9);
}

// The tree is root with children a and b, and a with children a1 and a2. Members are initialised
// in declaration order, so the host and each parent must stay above the nodes that use them.
class NodeHelpersTest : public ::testing::Test {
protected:
    host::Host host_;
    host::Node& root_ = host_.CreateNode("root");
    host::Node& a_ = host_.CreateNode("a", &root_);
    host::Node& a1_ = host_.CreateNode("a1", &a_);
    host::Node& a2_ = host_.CreateNode("a2", &a_);
    host::Node& b_ = host_.CreateNode("b", &root_);
};

TEST_F(NodeHelpersTest, SetLayerRecursivelyCoversTheWholeSubtreeOnly) {
    // A third level below the starting node, so that stopping at direct children would be caught.
    host::Node& deep = host_.CreateNode("deep", &a2_);
    OtherExtentions::SetLayerRecursively(a_, 9);
    EXPECT_EQ(root_.Layer(), 0);
    EXPECT_EQ(a_.Layer(), 9);
    EXPECT_EQ(a1_.Layer(), 9);
    EXPECT_EQ(a2_.Layer(), 9);
    EXPECT_EQ(deep.Layer(), 9);
    EXPECT_EQ(b_.Layer(), 0);
}

TEST_F(NodeHelpersTest, SetActiveSwitchesTheComponentsNode) {
    auto* m = a_.AddComponent<Marker>();
    OtherExtentions::SetActive(*m, false);
    EXPECT_FALSE(a_.ActiveSelf());
    EXPECT_FALSE(a1_.ActiveInHierarchy());
    // Switching back on goes through a component whose node is inactive, so the helper must work
    // in that state too.
    OtherExtentions::SetActive(*m, true);
    EXPECT_TRUE(a1_.ActiveInHierarchy());
}

TEST_F(NodeHelpersTest, CheckParentIsStrictAncestry) {
    EXPECT_TRUE(TransformExtensions::CheckParent(a1_, &a_));
    EXPECT_TRUE(TransformExtensions::CheckParent(a1_, &root_));
    EXPECT_FALSE(TransformExtensions::CheckParent(a1_, &a1_));
    EXPECT_FALSE(TransformExtensions::CheckParent(a1_, &b_));
    EXPECT_FALSE(TransformExtensions::CheckParent(a1_, &a2_));
    EXPECT_FALSE(TransformExtensions::CheckParent(root_, &a_));
    // The root has no parent, so a walk that compared before testing for the end would match null
    // with null and answer true.
    EXPECT_FALSE(TransformExtensions::CheckParent(root_, nullptr));
}

TEST_F(NodeHelpersTest, TopmostParentComponentSkipsTheNodeItself) {
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(a1_), nullptr);
    a1_.AddComponent<Marker>();
    // A marker on the starting node itself does not count; the search begins at its parent.
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(a1_), nullptr);
    auto* onA = a_.AddComponent<Marker>();
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(a1_), onA);
    auto* onRoot = root_.AddComponent<Marker>();
    // Both a and root now carry a marker, and the one nearest the root wins over the closer one.
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(a1_), onRoot);
    EXPECT_EQ(TransformExtensions::GetTopmostParentComponent<Marker>(root_), nullptr);
}

TEST_F(NodeHelpersTest, SetGlobalAndLocalReplaceOneComponent) {
    a_.SetLocalPosition({1, 2, 3});
    a_.SetLocalScale({2, 2, 2});
    a1_.SetLocalPosition({1, 1, 1});  // world (3, 4, 5)

    // World y is 2 + 2 * local y under this parent, so reaching 10 takes a local y of 4. Hence the
    // tolerant comparison: the value passes through the parent's scale and back.
    TransformExtensions::SetGlobalY(a1_, 10);
    EXPECT_TRUE(host::Approximately(a1_.Position(), {3, 10, 5}));
    TransformExtensions::SetGlobalX(a1_, -1);
    TransformExtensions::SetGlobalZ(a1_, 0);
    EXPECT_TRUE(host::Approximately(a1_.Position(), {-1, 10, 0}));

    // Local setters write the numbers as given, without the parent's offset or scale.
    TransformExtensions::SetLocalX(a1_, 7);
    TransformExtensions::SetLocalY(a1_, 8);
    TransformExtensions::SetLocalZ(a1_, 9);
    EXPECT_EQ(a1_.LocalPosition(), host::Vector3(7, 8, 9));
}

TEST_F(NodeHelpersTest, SetAnchoredReplacesOneComponent) {
    auto* rect = b_.AddComponent<host::UiRect>();
    rect->SetAnchoredPosition3D({1, 2, 3});
    TransformExtensions::SetAnchoredX(*rect, 10);
    TransformExtensions::SetAnchoredY(*rect, 20);
    TransformExtensions::SetAnchoredZ(*rect, 30);
    EXPECT_EQ(rect->AnchoredPosition3D(), host::Vector3(10, 20, 30));
    // The 2D position is the x and y of the 3D one, so both views must show the change.
    EXPECT_EQ(rect->AnchoredPosition(), host::Vector2(10, 20));
}

TEST(TransformExtensions, GetSafeReadsNoneOutside) {
    std::vector<int> v{4, 5};
    ASSERT_NE(TransformExtensions::GetSafe(v, 1), nullptr);
    EXPECT_EQ(*TransformExtensions::GetSafe(v, 1), 5);
    EXPECT_EQ(TransformExtensions::GetSafe(v, 2), nullptr);
    // The index is signed, and a negative one must be refused rather than wrapped into a huge
    // unsigned position.
    EXPECT_EQ(TransformExtensions::GetSafe(v, -1), nullptr);
}

}  // namespace
