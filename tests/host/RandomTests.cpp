/*
 * Pins the random generator to exact raw outputs, then checks that seeds and saved states replay
 * and that the float and int ranges keep their bounds and spread. Draw collects raw values so
 * whole sequences can be compared at once. Each test seeds its own generators with constants, so
 * the statistical tolerances see the same numbers on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "host/math/Random.h"

using host::Random;
using host::RandomState;

namespace {
std::vector<std::uint32_t> Draw(Random& r, int n) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.NextUInt());
    return out;
}
}  // namespace

// Pinned against the published splitmix64 and xoshiro128** reference code, so saved runs replay
// on any platform or compiler.
TEST(RandomTest, MatchesTheReferenceGenerators) {
    // Each 64-bit splitmix64 output fills two state words, low half first: 0xE220A8397B1DCDAF
    // becomes 0x7B1DCDAF, 0xE220A839.
    EXPECT_EQ(Random(0).State(), (RandomState{{0x7B1DCDAFu, 0xE220A839u, 0xA1B965F4u, 0x6E789E6Au}}));

    Random r;
    // The first output comes from the second word: 2 * 5 = 10, rotated left by 7 is 1280, times 9
    // is 11520. The state step then turns that word into 0, hence the second output.
    r.SetState(RandomState{{1, 2, 3, 4}});
    EXPECT_EQ(Draw(r, 3), (std::vector<std::uint32_t>{11520u, 0u, 5927040u}));

    Random seeded(12345);
    EXPECT_EQ(Draw(seeded, 4),
              (std::vector<std::uint32_t>{2314518269u, 2498321016u, 2055377852u, 4042509560u}));
    // Restarts the sequence, so the ints come from the same raw draws as above. The pinned values
    // fit scaling rather than modulo: 2314518269 is about 0.539 of 2^32, times 20 values gives 10,
    // and -10 + 10 = 0.
    seeded.Seed(12345);
    std::vector<int> ints;
    for (int i = 0; i < 8; ++i)
        ints.push_back(seeded.Range(-10, 10));
    EXPECT_EQ(ints, (std::vector<int>{0, 1, -1, 8, -5, -8, -4, 6}));
}

TEST(RandomTest, SeedsAndSavedStatesReplayTheSequence) {
    Random a(99), b(99), c(100);
    const auto first = Draw(a, 16);
    EXPECT_EQ(first, Draw(b, 16));
    EXPECT_NE(first, Draw(c, 16));

    a.Seed(99);
    EXPECT_EQ(Draw(a, 16), first);

    // Taken in mid-sequence, so this covers more than a return to the seed.
    const RandomState saved = a.State();
    const auto next = Draw(a, 16);
    a.SetState(saved);
    EXPECT_EQ(Draw(a, 16), next);

    // A zero state would be stuck at zero; it restarts from seed 0 instead.
    a.SetState(RandomState{});
    EXPECT_EQ(a.State(), Random(0).State());
}

TEST(RandomTest, FloatDrawsStayInsideTheirBounds) {
    Random r(7);
    double sum = 0;
    constexpr int N = 100000;
    for (int i = 0; i < N; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    EXPECT_NEAR(sum / N, 0.5, 0.01);

    struct Case {
        float min, max;
    };
    // Covers swapped bounds, an empty range, one about 13 float steps wide, and one whose width is
    // still finite in a float.
    for (const Case& k :
         std::vector<Case>{{-3.0f, 5.0f}, {5.0f, -3.0f}, {1.0f, 1.0f}, {0.1f, 0.1000001f}, {-1e30f, 1e30f}}) {
        const float lo = std::min(k.min, k.max), hi = std::max(k.min, k.max);
        // Starts at the opposite ends, so the first draw replaces both.
        float seenLo = hi, seenHi = lo;
        for (int i = 0; i < 10000; ++i) {
            const float v = r.Range(k.min, k.max);
            ASSERT_GE(v, lo) << k.min << ".." << k.max;
            ASSERT_LE(v, hi) << k.min << ".." << k.max;
            seenLo = std::min(seenLo, v);
            seenHi = std::max(seenHi, v);
        }
        // The draws spread over the range instead of sitting on one end.
        EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
        EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
    }
}

TEST(RandomTest, IntRangeExcludesMaxAndHitsEveryValue) {
    struct Case {
        int min, max;
    };
    Random r(3);
    // An empty or reversed range yields min, even when max is far below it.
    for (const Case& k : std::vector<Case>{{5, 5}, {5, 3}, {INT_MAX, INT_MIN}}) {
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(r.Range(k.min, k.max), k.min);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.Range(-4, -3), -4);

    std::vector<int> hits(6);
    for (int i = 0; i < 6000; ++i) {
        const int v = r.Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        ++hits[static_cast<std::size_t>(v + 3)];
    }
    // 6000 draws over 6 values average 1000 each, with a standard deviation near 29, so 150 is
    // about five of them.
    for (int h : hits)
        EXPECT_NEAR(h, 1000, 150);

    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width, 2^32 - 1, does not fit in an int, so signed arithmetic on it would overflow.
        const int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}
