/*
 * Checks the lifetimes of events and their subscriptions: a handler stays attached while its
 * Subscription object lives, and either side may go first. The harder cases change the
 * subscribers, or destroy the event itself, from inside a running raise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/core/Event.h"

using host::Event;
using host::Subscription;

TEST(EventTest, RaisingWithoutSubscribersDoesNothing) {
    Event<int> e;
    EXPECT_FALSE(e.HasSubscribers());
    e.SafeInvoke(3);
}

TEST(EventTest, SubscriptionLivesAsLongAsItsHolder) {
    Event<int> e;
    std::vector<int> seen;
    {
        Subscription s = e.Subscribe([&](int v) { seen.push_back(v); });
        e.SafeInvoke(1);
    }
    e.SafeInvoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_FALSE(e.HasSubscribers());
}

TEST(EventTest, ChangesDuringARaiseApplyToTheNextRaise) {
    Event<> e;
    std::vector<int> order;
    Subscription late, b;
    Subscription a = e.Subscribe([&] {
        order.push_back(1);
        late = e.Subscribe([&] { order.push_back(3); });
        b.Reset();  // unsubscribed while the raise is under way: not called
    });
    b = e.Subscribe([&] { order.push_back(2); });
    e.SafeInvoke();
    EXPECT_EQ(order, (std::vector<int>{1}));
    order.clear();
    // Without this the first handler would run again, and the second raise would not show the late
    // handler alone.
    a.Reset();
    e.SafeInvoke();
    EXPECT_EQ(order, (std::vector<int>{3}));
}

TEST(EventTest, SubscriptionOutlivingItsEventIsHarmless) {
    Subscription s;
    {
        Event<> e;
        s = e.Subscribe([] {});
        EXPECT_TRUE(s.Active());
    }
    EXPECT_FALSE(s.Active());
    s.Reset();
}

TEST(EventTest, HandlerMayDestroyTheEventOwner) {
    struct Owner {
        Event<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    Subscription first = owner->changed.Subscribe([&] {
        ++calls;
        owner.reset();
    });
    Subscription second = owner->changed.Subscribe([&] { ++calls; });
    owner->changed.SafeInvoke();
    // The first handler destroys the event in mid-raise, yet the second is still called. That
    // differs from a handler whose own subscription was reset, which is skipped.
    EXPECT_EQ(calls, 2);
}
