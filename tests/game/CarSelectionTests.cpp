/*
 * Checks that a car number in each of two sets becomes exactly one flag and one visible object.
 * The fixture gives the menu two sets of N objects, and a test moves its numbers by button or by
 * direct write, lets it update and then reads flags and objects back through ExpectSelected. The
 * scene test goes the other way: flags are set first, then the component is activated and the
 * objects show what it made of them. The last test follows slow motion from the button into the
 * host's time scale and across a scene load.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/GameStatsSc.h"
#include "game/ManagerGameSC.h"
#include "game/MenuMAnager.h"
#include "game/SpeedSc.h"
#include "support/TestHost.h"

namespace {

constexpr int N = GameStatsSc::CarCount;

// 61 display objects per set under one parent each.
struct Sets {
    std::vector<host::Ref<host::Node>> first, second;
    explicit Sets(host::Host& host) {
        for (int i = 0; i < N; ++i) {
            first.emplace_back(&host.CreateNode("a"));
            second.emplace_back(&host.CreateNode("b"));
        }
    }
};

// Returns how many objects are active and leaves the 1-based number of the last one in `which`,
// which stays untouched when none is. With objects 3 and 9 active it returns 2 and `which` is 9.
int Shown(const std::vector<host::Ref<host::Node>>& set, int& which) {
    int count = 0;
    for (int i = 0; i < N; ++i)
        if (set[i]->ActiveSelf()) ++count, which = i + 1;
    return count;
}

// The same count over flags, with the same 1-based result, so that both can be compared with a car
// number directly.
template <class A>
int Set(const A& flags, int& which) {
    int count = 0;
    for (int i = 0; i < N; ++i)
        if (flags[i]) ++count, which = i + 1;
    return count;
}

class CarSelectionTest : public ::testing::Test {
protected:
    CarSelectionTest() {
        menu = t.host.CreateNode("menu").AddComponent<MenuMAnager>();
        menu->araba = sets.first;
        menu->aaraba = sets.second;
        t.Frame();
    }
    // The menu's state: both sets agree flag and object, one each, and give that car.
    void ExpectSelected(int first, int second) {
        const GameStatsSc::Flags& flags = GameStatsSc::Selection(t.host);
        int f = 0, fo = 0, s = 0, so = 0;
        // A failed ASSERT leaves only this function, not the test that called it; a loop of calls
        // has to ask HasFatalFailure itself.
        ASSERT_EQ(Set(flags.car, f), 1);
        ASSERT_EQ(Shown(sets.first, fo), 1);
        ASSERT_EQ(Set(flags.ccar, s), 1);
        ASSERT_EQ(Shown(sets.second, so), 1);
        EXPECT_EQ(f, first);
        EXPECT_EQ(fo, first);
        EXPECT_EQ(s, second);
        EXPECT_EQ(so, second);
    }
    // The order of these members matters: `sets` creates its nodes in the host of `t`, so `t` must
    // be built before it and destroyed after it.
    test::TestHost t;
    Sets sets{t.host};
    MenuMAnager* menu = nullptr;
};

TEST_F(CarSelectionTest, ButtonsStepAndWrapRoundTheRoster) {
    ExpectSelected(1, 1);
    // One step down from car 1 wraps to car 61.
    menu->ikinciArabaraRakamAzalt();
    t.Frame();
    ExpectSelected(1, 61);
    // N steps up are a full circle, so the first set is back at car 1.
    for (int i = 0; i < N; ++i)
        menu->BirinciArabarakamArttir();
    t.Frame();
    ExpectSelected(1, 61);
    menu->BirinciArabarakamArttir();
    menu->ikinciArabaraRakamAzalt();
    t.Frame();
    ExpectSelected(2, 60);
}

TEST_F(CarSelectionTest, EveryCombinationLeavesOneOfEachAndTheOtherSetAlone) {
    for (int first = 1; first <= N; ++first) {
        // Steps of 12 visit 1, 13, 25, 37, 49 and 61, both ends included; for each seventh first
        // car all 61 second cars are tried.
        for (int second = 1; second <= N; second += (first % 7 == 0 ? 1 : 12)) {
            menu->arabaSayisi = first;
            menu->aarabaSayisi = second;
            menu->Update();
            ExpectSelected(first, second);
            if (HasFatalFailure()) return;
        }
    }
    // Out of range selects nothing: the set keeps what it had.
    menu->arabaSayisi = 0;
    // 0 and 62 lie just outside 1 to 61. The loops ended on N and N, so that pair has to survive.
    menu->aarabaSayisi = 62;
    menu->Update();
    ExpectSelected(N, N);
}

TEST(DrivingSceneBootstrap, ActivatesTheSelectedCarOfEachSet) {
    struct Case {
        std::vector<int> first, second;  // flags set before the scene; empty: none
        int shownFirst, shownSecond;     // 0: the authored state (all shown) is kept
    } cases[] = {
        {{}, {}, 1, 1},  // no menu: the initial flags pick car 1 of each set
        {{17}, {40}, 17, 40},
        {{3, 9}, {61}, 9, 61},  // several: the highest wins
        {{0}, {0}, 0, 0},       // none at all
    };
    for (const Case& c : cases) {
        test::TestHost t;
        Sets sets(t.host);
        GameStatsSc::Flags& flags = GameStatsSc::Selection(t.host);
        // A list holding only 0 is not empty: it clears the initial flags and then sets none,
        // which differs from leaving them as they were.
        if (!c.first.empty()) flags.car.fill(false), flags.ccar.fill(false);
        for (int n : c.first)
            if (n) flags.car[n - 1] = true;
        for (int n : c.second)
            if (n) flags.ccar[n - 1] = true;
        host::Node& boot = t.host.CreateNode("boot");
        // The node stays inactive until both sets are assigned, so the component finds them in
        // place when it is activated.
        boot.SetActive(false);
        auto* sc = boot.AddComponent<ManagerGameSC>();
        sc->araba = sets.first;
        sc->aaraba = sets.second;
        boot.SetActive(true);
        int f = 0, s = 0;
        EXPECT_EQ(Shown(sets.first, f), c.shownFirst ? 1 : N);
        EXPECT_EQ(Shown(sets.second, s), c.shownSecond ? 1 : N);
        // With all N objects shown, `f` would merely hold the last index, so it is compared only
        // when one car is expected.
        if (c.shownFirst) {
            EXPECT_EQ(f, c.shownFirst);
        }
        if (c.shownSecond) {
            EXPECT_EQ(s, c.shownSecond);
        }
    }
}

TEST(SlowMotion, TogglesButtonsAndTheHostsTimeScale) {
    test::TestHost t;
    host::Node& slow = t.host.CreateNode("slow");
    host::Node& fast = t.host.CreateNode("fast");
    auto* sc = t.host.CreateNode("speed").AddComponent<SpeedSc>();
    sc->slowBtn = &slow;
    sc->fastBtn = &fast;
    t.Frame();
    EXPECT_TRUE(slow.ActiveSelf());
    EXPECT_FALSE(fast.ActiveSelf());
    sc->SpeedDown();
    EXPECT_FLOAT_EQ(t.host.GetTime().TimeScale(), 0.3f);
    EXPECT_FALSE(slow.ActiveSelf());
    EXPECT_TRUE(fast.ActiveSelf());

    // A scene without a SpeedSc keeps the slow motion.
    t.host.SetSceneSource({"a", "b"}, [](host::Host& h, std::string_view) {
        // The new scene holds one plain node, so nothing in it touches the time scale.
        h.CreateNode("x");
        return true;
    });
    ASSERT_TRUE(t.host.LoadSceneNow("b"));
    t.Frame();
    EXPECT_FLOAT_EQ(t.host.GetTime().TimeScale(), 0.3f);
}

}  // namespace
