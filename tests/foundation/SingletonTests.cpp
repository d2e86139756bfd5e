/*
 * Pins down how a component type keeps one registered instance per host: the first to wake wins,
 * and a later one loses only its component, not its node. The tests also cover a fresh host, a
 * freed place being taken again, and the move to the persistent scene. Registration happens on
 * waking, while removals take effect in the next frame, so the order of batches and frames matters
 * throughout.
 */
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

#include "engine/scene/JsonResources.h"
#include "host/core/Host.h"
#include "host/reflect/Resources.h"
#include "support/TestHost.h"

namespace {

class Detector : public Zorvan::Singleton<Detector> {
public:
    explicit Detector(host::Node& node) : Singleton(node) {}
    // Counts calls, so a test can tell a hook that ran once from one that ran twice or not at all.
    int awakened = 0;
    int started = 0;

protected:
    void AwakeSingleton() override { ++awakened; }
    void Start() override { ++started; }
};

TEST(Singleton, FirstRegistersAndALaterOneRemovesOnlyItsComponent) {
    host::Host host;
    EXPECT_EQ(Detector::Instance(host), nullptr);

    host::Node& first = host.CreateNode("first");
    auto* a = first.AddComponent<Detector>();
    EXPECT_EQ(Detector::Instance(host), a);

    host::Node& second = host.CreateNode("second");
    auto* b = second.AddComponent<Detector>();
    EXPECT_EQ(Detector::Instance(host), a);
    // One frame both removes the losing component and runs Start on the winner, which is why
    // started is 1 below.
    host.Frame(0.02f);

    EXPECT_EQ(second.GetComponent<Detector>(), nullptr);
    EXPECT_EQ(second.ComponentCount(), 0u);
    EXPECT_FALSE(second.IsPendingDestroy());  // the node stays
    EXPECT_EQ(Detector::Instance(host), a);
    EXPECT_EQ(a->awakened, 1);
    EXPECT_EQ(a->started, 1);
    (void)b;  // destroyed; never started, never told it won
}

TEST(Singleton, EachHostStartsEmptyAndADestroyedInstanceReadsNone) {
    {
        // This host is gone before the next one is made, so an instance kept beyond its host would
        // show up in the check that follows.
        host::Host host;
        host.CreateNode("a").AddComponent<Detector>();
        EXPECT_NE(Detector::Instance(host), nullptr);
    }
    host::Host host;
    EXPECT_EQ(Detector::Instance(host), nullptr);
    host::Node& node = host.CreateNode("a");
    node.AddComponent<Detector>();
    host.Destroy(node);
    host.Frame(0.02f);
    EXPECT_EQ(Detector::Instance(host), nullptr);

    auto* next = host.CreateNode("b").AddComponent<Detector>();
    EXPECT_EQ(Detector::Instance(host), next);
    EXPECT_EQ(next->awakened, 1);
}

TEST(Singleton, DontDestroyOnLoadMovesTheNodeToThePersistentScene) {
    host::Host host;
    host::Node& node = host.CreateNode("keeper");
    {
        // The batch holds back waking until the scope ends. Without it AddComponent would wake the
        // component at once, and the flag would be set too late to move the node.
        host::Host::AwakeBatch batch(host);
        node.AddComponent<Detector>()->dontDestroyOnLoad = true;
    }
    EXPECT_EQ(node.GetScene(), &host.PersistentScene());

    host::Node& other = host.CreateNode("plain");
    {
        host::Host::AwakeBatch batch(host);
        other.AddComponent<Detector>()->dontDestroyOnLoad = true;  // loses: stays where it is
    }
    EXPECT_EQ(other.GetScene(), &host.ActiveScene());
}

TEST(Singleton, AuthoredFlagIsReadBeforeRegistration) {
    test::TestHost t;
    test::TempAssets assets;
    // The type must be registered under the name the template uses before the template is
    // instantiated.
    t.Registry().Register<Detector>("Detector");
    assets.Write("templates/detector.json",
                 R"({"name": "detector", "components": [{"type": "Detector", "dontDestroyOnLoad": true}]})");
    engine::JsonResources::Install(t.host, assets.Root());

    host::Node* node = host::Instantiate(t.host, "detector");
    ASSERT_NE(node, nullptr) << ::testing::PrintToString(t.Errors());
    EXPECT_EQ(Detector::Instance(), node->GetComponent<Detector>());
    EXPECT_EQ(node->GetScene(), &t.host.PersistentScene());
}

}  // namespace
