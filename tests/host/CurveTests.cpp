#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/math/Curve.h"

using host::Curve;
using host::Keyframe;

namespace {
constexpr float Inf = std::numeric_limits<float>::infinity();
}

TEST(CurveTest, EmptyIsZeroAndSingleKeyIsItsValueEverywhere) {
    EXPECT_EQ(Curve().Evaluate(3.0f), 0.0f);
    const Curve one{{2.0f, 7.0f, 5.0f, -5.0f}};
    for (float t : {-100.0f, 2.0f, 2.5f, 1e9f})
        EXPECT_EQ(one.Evaluate(t), 7.0f) << t;
}

TEST(CurveTest, ClampsToTheEndValuesOutsideTheKeys) {
    // Steep end tangents: extrapolating along them instead of clamping would show at once.
    const Curve c{{1.0f, 10.0f, 50.0f, 50.0f}, {3.0f, 20.0f, -50.0f, -50.0f}};
    struct Case {
        float t, expected;
    };
    for (const Case& k : std::vector<Case>{{-5.0f, 10.0f}, {1.0f, 10.0f}, {3.0f, 20.0f}, {300.0f, 20.0f}})
        EXPECT_EQ(c.Evaluate(k.t), k.expected) << k.t;
    EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);
}

TEST(CurveTest, HermiteMatchesHandComputedValues) {
    // p0 = 1, p1 = 3, dt = 2, out tangent 2 -> m0 = 4, in tangent -1 -> m1 = -2.
    // s = 0.5: h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125 -> 0.5 + 0.5 + 1.5 + 0.25 = 2.75.
    // s = 0.25: h00 = 0.84375, h10 = 0.140625, h01 = 0.15625, h11 = -0.046875 -> 1.96875.
    const Curve c{{0.0f, 1.0f, 0.0f, 2.0f}, {2.0f, 3.0f, -1.0f, 0.0f}};
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 2.75f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1.96875f);
}

TEST(CurveTest, LinearCurveEqualsLerp) {
    const Curve c = Curve::Linear(-1.0f, 4.0f, 3.0f, -2.0f);
    ASSERT_EQ(c.Length(), 2);
    EXPECT_FLOAT_EQ(c[0].outTangent, -1.5f);
    EXPECT_FLOAT_EQ(c[1].inTangent, -1.5f);
    for (float t = -1.0f; t <= 3.0f; t += 0.125f)
        EXPECT_NEAR(c.Evaluate(t), 4.0f - 1.5f * (t + 1.0f), 1e-5f) << t;
}

TEST(CurveTest, ConstantAndEaseInOut) {
    const Curve flat = Curve::Constant(0.0f, 5.0f, 2.5f);
    for (float t : {-1.0f, 0.0f, 1.3f, 4.9f, 8.0f})
        EXPECT_EQ(flat.Evaluate(t), 2.5f) << t;

    const Curve ease = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 10.0f);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 5.0f);
    EXPECT_NEAR(ease.Evaluate(0.1f), 0.28f, 1e-5f);  // smoothstep: 3s^2 - 2s^3
    EXPECT_NEAR(ease.Evaluate(0.9f), 9.72f, 1e-5f);

    EXPECT_EQ(Curve::Linear(2.0f, 1.0f, 2.0f, 5.0f).Length(), 1);
}

TEST(CurveTest, InfiniteTangentHoldsTheLeftValue) {
    for (const Curve& c : {Curve{{0.0f, 1.0f, 0.0f, Inf}, {1.0f, 5.0f, 0.0f, 0.0f}},
                           Curve{{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 5.0f, -Inf, 0.0f}}}) {
        EXPECT_EQ(c.Evaluate(0.0f), 1.0f);
        EXPECT_EQ(c.Evaluate(0.99f), 1.0f);
        EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
    }
}

TEST(CurveTest, KeysAreSortedStablyWhateverTheInputOrder) {
    const Curve c{{3.0f, 30.0f}, {2.0f, 20.0f}, {1.0f, 10.0f}, {2.0f, 21.0f}};
    std::vector<float> values;
    for (const Keyframe& k : c.Keys())
        values.push_back(k.value);
    EXPECT_EQ(values, (std::vector<float>{10.0f, 20.0f, 21.0f, 30.0f}));
    // Equal times make a jump: the earlier key ends one segment, the later one starts the next.
    EXPECT_NEAR(c.Evaluate(1.999f), 20.0f, 1e-3f);
    EXPECT_EQ(c.Evaluate(2.0f), 21.0f);

    Curve added;
    EXPECT_EQ(added.AddKey(2.0f, 20.0f), 0);
    EXPECT_EQ(added.AddKey(3.0f, 30.0f), 1);
    EXPECT_EQ(added.AddKey(1.0f, 10.0f), 0);
    EXPECT_EQ(added.AddKey(Keyframe{2.0f, 21.0f, 0, 0}), 2);
    EXPECT_EQ(added, c);
    added.RemoveKey(2);
    added.RemoveKey(7);  // out of range: ignored
    EXPECT_EQ(added, (Curve{{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}}));
}

TEST(CurveTest, LongCurvesFindTheRightSegment) {
    // Past the short-curve scan the binary search takes over. Keys on a parabola with its exact
    // slopes reproduce it (Hermite is exact for quadratics), so any wrong segment shows.
    std::vector<Keyframe> keys;
    for (int i = 40; i >= 0; --i) {
        const float t = static_cast<float>(i);
        keys.push_back({t, t * t, 2 * t, 2 * t});
    }
    const Curve c(keys);
    for (int i = 0; i < 40; ++i) {
        const float t = static_cast<float>(i) + 0.5f;
        EXPECT_NEAR(c.Evaluate(t), t * t, 1e-3f) << t;
        EXPECT_EQ(c.Evaluate(static_cast<float>(i)), static_cast<float>(i * i));
    }
}

TEST(CurveTest, FourAtOnceGiveTheBitsOfOneAtATime) {
    // Lanes in one segment, across segments, on keys, outside, stepped and not finite; curves with
    // no key, one key, a jump, a stepped segment and enough keys for the binary search.
    std::vector<Keyframe> longKeys;
    for (int i = 0; i < 20; ++i) {
        const float t = 0.05f * static_cast<float>(i);
        longKeys.push_back({t, std::sin(7 * t), std::cos(7 * t), -std::cos(5 * t)});
    }
    const Curve curves[] = {Curve{},
                            Curve{{0.5f, 3.0f}},
                            Curve::Linear(0, 1, 1, 0),
                            Curve::EaseInOut(0, 1, 1, 0),
                            Curve{{0.0f, 1.0f}, {0.5f, 2.0f}, {0.5f, -1.0f}, {1.0f, 4.0f, 3.0f, 0.0f}},
                            Curve{{0.0f, 1.0f, 0.0f, Inf}, {0.6f, 5.0f, 1.0f, 1.0f}, {1.0f, 2.0f}},
                            Curve(longKeys)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float times[][4] = {{0.1f, 0.2f, 0.3f, 0.4f},    {0.0f, 0.25f, 0.5f, 0.75f},
                              {0.6f, 0.7f, 0.8f, 0.999f},  {-1.0f, 0.3f, 1.0f, 2.0f},
                              {0.3f, nan, 0.3f, Inf},      {0.51f, 0.52f, 0.49f, 0.5f},
                              {0.05f, 0.06f, 0.07f, 0.08f}};
    for (const Curve& c : curves)
        for (const auto& t : times) {
            float out[4];
            c.Evaluate4(t, out);
            for (int i = 0; i < 4; ++i) {
                const float one = c.Evaluate(t[i]);
                EXPECT_EQ(std::memcmp(&out[i], &one, sizeof one), 0) << c.Length() << " keys at " << t[i];
            }
        }
    // A dent's distances: the falloff over a sweep, four at a time.
    const Curve falloff = Curve::Linear(0, 1, 1, 0);
    for (float s = 0; s < 1; s += 0.0137f) {
        const float t[4] = {s, s * 0.5f, s * s, 1 - s};
        float out[4];
        falloff.Evaluate4(t, out);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(out[i], falloff.Evaluate(t[i])) << t[i];
    }
}
