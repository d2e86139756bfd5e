#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"

namespace {

// Records which host is current during its own callbacks (into a list that outlives it), and can
// run another host's frame from inside its Update.
struct Witness : host::Component {
    using host::Component::Component;
    std::vector<host::Host*>* seen = nullptr;
    host::Host* nested = nullptr;
    void Update() override {
        seen->push_back(host::Host::Current());
        if (nested) nested->Frame(0.02f);
        seen->push_back(host::Host::Current());
    }
    void OnDestroy() override { seen->push_back(host::Host::Current()); }
};

TEST(CurrentHost, NoHostIsCurrentOutsideEveryScopeWhateverOrderHostsDieIn) {
    auto a = std::make_unique<host::Host>();
    auto b = std::make_unique<host::Host>();
    EXPECT_EQ(host::Host::Current(), nullptr) << "constructing a host does not make it current";
    a.reset();  // creation order: the old ambient pointer was left on the destroyed one
    EXPECT_EQ(host::Host::Current(), nullptr);
    b.reset();
    EXPECT_EQ(host::Host::Current(), nullptr);
}

TEST(CurrentHost, ScopesNestAndGiveBackTheOuterHost) {
    host::Host a, b;
    {
        host::Host::CurrentScope outer(a);
        EXPECT_EQ(host::Host::Current(), &a);
        {
            host::Host::CurrentScope inner(b);
            EXPECT_EQ(host::Host::Current(), &b);
        }
        EXPECT_EQ(host::Host::Current(), &a);
    }
    EXPECT_EQ(host::Host::Current(), nullptr);

    // Scopes owned by objects that die out of order leave the stack whole.
    auto first = std::make_unique<host::Host::CurrentScope>(a);
    auto second = std::make_unique<host::Host::CurrentScope>(b);
    first.reset();
    EXPECT_EQ(host::Host::Current(), &b);
    second.reset();
    EXPECT_EQ(host::Host::Current(), nullptr);
}

TEST(CurrentHost, EachHostIsCurrentInItsOwnFramesAndTeardownAndNestedFramesGiveItBack) {
    std::vector<host::Host*> outerSeen, innerSeen;
    auto inner = std::make_unique<host::Host>();
    auto outer = std::make_unique<host::Host>();
    inner->CreateNode("inner").AddComponent<Witness>()->seen = &innerSeen;
    auto* witness = outer->CreateNode("outer").AddComponent<Witness>();
    witness->seen = &outerSeen;
    witness->nested = inner.get();
    outer->Frame(0.02f);
    EXPECT_EQ(host::Host::Current(), nullptr);
    EXPECT_EQ(outerSeen, (std::vector<host::Host*>{outer.get(), outer.get()})) << "around the nested frame";
    EXPECT_EQ(innerSeen, (std::vector<host::Host*>{inner.get(), inner.get()}));

    host::Host* const innerHost = inner.get();
    host::Host* const outerHost = outer.get();
    inner.reset();  // creation order
    outer.reset();
    EXPECT_EQ(innerSeen.back(), innerHost) << "OnDestroy while its host tears down";
    EXPECT_EQ(outerSeen.back(), outerHost);
    EXPECT_EQ(host::Host::Current(), nullptr);
}

}  // namespace
