/*
 * Checks the numeric helpers: wrapping into a range, clamping, rounding, packing a float into a
 * byte, layer masks, smoothing and appending to a list. Tables of inputs and expected results
 * cover the ordinary cases together with the ends of the ranges. The integer wrap includes its
 * maximum while the float wrap excludes it, so the same bounds give different lengths. Empty
 * ranges, infinity and values beyond int must still give a defined result.
 */
#include "foundation/MathExtentions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/ArrayExtentions.h"
#include "foundation/MaskExtentions.h"
#include "foundation/VectorExtentions.h"

namespace {

// Both bounds belong to the range, so its length is max - min + 1.
struct IntRepeatCase {
    int value, min, max, expected;
};

TEST(MathExtentions, IntRepeatWrapsIntoInclusiveRange) {
    // From 0 to 3 is a length of 4, so 5 becomes 1 and -9 becomes -9 + 12 = 3. The last row needs
    // wider arithmetic than int: its length is 2147483648, which added to the lowest int gives 0.
    const IntRepeatCase cases[] = {
        {5, 0, 3, 1},
        {-1, 0, 3, 3},
        {3, 0, 3, 3},
        {0, 0, 3, 0},
        {4, 0, 3, 0},
        {-9, 0, 3, 3},
        {17, 1, 4, 1},
        {-5, -2, 2, 0},
        {7, 2, 2, 2},
        {2000000003, 0, 3, 3},
        {-2147483647 - 1, 0, 2147483647, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathExtentions::Repeat(c.value, c.min, c.max), c.expected)
            << c.value << " into " << c.min << ".." << c.max;
}

TEST(MathExtentions, IntRepeatWithEmptyRangeGivesMin) {
    // The length would be 1 - 3 + 1 = -1, so there is nothing to wrap into.
    EXPECT_EQ(MathExtentions::Repeat(5, 3, 1), 3);
}

struct FloatRepeatCase {
    float value, min, max, expected;
};

TEST(MathExtentions, FloatRepeatWrapsIntoHalfOpenRange) {
    // The length is max - min and max itself maps to min: 180 in [-180, 180) becomes -180, and
    // -190 becomes -190 + 360 = 170.
    const FloatRepeatCase cases[] = {
        {3.0f, 0, 3.0f, 0},
        {-0.5f, 0, 3.0f, 2.5f},
        {6.5f, 0, 3.0f, 0.5f},
        {0, 0, 3.0f, 0},
        {2.75f, 0, 3.0f, 2.75f},
        {370.0f, -180.0f, 180.0f, 10.0f},
        {-190.0f, -180.0f, 180.0f, 170.0f},
        {180.0f, -180.0f, 180.0f, -180.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MathExtentions::Repeat(c.value, c.min, c.max), c.expected)
            << c.value << " into [" << c.min << ", " << c.max << ")";
}

TEST(MathExtentions, FloatRepeatNeverHangs) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(MathExtentions::Repeat(5.0f, 2.0f, 2.0f), 2.0f);  // empty range
    EXPECT_EQ(MathExtentions::Repeat(5.0f, 3.0f, 1.0f), 3.0f);  // negative range
    // Infinity has no remainder, so min is the defined answer.
    EXPECT_EQ(MathExtentions::Repeat(inf, 0.0f, 1.0f), 0.0f);
    const float far = MathExtentions::Repeat(1e30f, 0.0f, 1.0f);  // adding 1 would not move it
    EXPECT_GE(far, 0.0f);
    EXPECT_LT(far, 1.0f);
    // The value 1000.25 is exact in a float, so the fraction left after many turns must be 0.25.
    const float many = MathExtentions::Repeat(1000.25f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(many, 0.25f);
}

TEST(MathExtentions, ClampsAndAbs) {
    EXPECT_EQ(MathExtentions::Clamp(1.5f), 1.0f);
    EXPECT_EQ(MathExtentions::Clamp(-0.5f), 0.0f);
    EXPECT_EQ(MathExtentions::Clamp(7.0f, 2.0f, 5.0f), 5.0f);
    // The sign is dropped before clamping, so -7 becomes 7 and then 5, while -1 becomes 1 and is
    // raised to 2.
    EXPECT_EQ(MathExtentions::AbsClamp(-0.25f), 0.25f);
    EXPECT_EQ(MathExtentions::AbsClamp(-3.0f), 1.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-7.0f, 2.0f, 5.0f), 5.0f);
    EXPECT_EQ(MathExtentions::AbsClamp(-1.0f, 2.0f, 5.0f), 2.0f);
    EXPECT_EQ(MathExtentions::Abs(-4), 4);
    EXPECT_EQ(MathExtentions::Abs(-4.5f), 4.5f);
}

TEST(MathExtentions, ToIntRoundsHalvesToEven) {
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2}, {3.5f, 4}, {-0.5f, 0},
                                           {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(MathExtentions::ToInt(value), expected) << value;
    // Too large for int, where a plain cast would be undefined behaviour, so the result must stop
    // at the largest int.
    EXPECT_EQ(MathExtentions::ToInt(1e20f), std::numeric_limits<int>::max());
}

TEST(MathExtentions, ByteRoundTrip) {
    // Zero sits at 128 and a step is 1/128, so 0.5 gives 128 + 64 = 192. Fractions are cut, not
    // rounded: -0.003 lands near 127.6 and gives 127. The value 1 would reach 256 and is held at
    // 255.
    const std::pair<float, int> cases[] = {{1.0f, 255},   {-1.0f, 0},    {0.0f, 128}, {0.5f, 192},
                                           {-0.5f, 64},   {2.0f, 255},   {-3.0f, 0},  {0.999f, 255},
                                           {0.003f, 128}, {-0.003f, 127}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(MathExtentions::ToByte01(value), expected) << value;

    EXPECT_EQ(MathExtentions::ToFloat01(0), -1.0f);
    EXPECT_EQ(MathExtentions::ToFloat01(128), 0.0f);
    EXPECT_EQ(MathExtentions::ToFloat01(255), 127.0f / 128.0f);
    // Dividing by 128 is exact in a float, so each byte must come back unchanged.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(MathExtentions::ToByte01(MathExtentions::ToFloat01(byte)), byte);
    }
}

TEST(MaskExtentions, LayerWrapsModulo32) {
    const int mask = (1 << 1) | (1 << 8);
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 1));
    // Layer 33 is taken as 33 - 32 = 1, which is set; 32 becomes 0, which is not.
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 33));
    EXPECT_TRUE(MaskExtentions::LayerInMask(mask, 8));
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 0));
    EXPECT_FALSE(MaskExtentions::LayerInMask(mask, 32));
    // Bit 31 is the sign bit, so this mask is a negative int and must still match.
    EXPECT_TRUE(MaskExtentions::LayerInMask(static_cast<int>(1u << 31), 31));
    EXPECT_TRUE(MaskExtentions::LayerInMask(-1, 17));
}

TEST(VectorExtentions, ZeroHeightAndSuperSmoothLerp) {
    EXPECT_EQ(VectorExtentions::ZeroHeight({1, 2, 3}), host::Vector3(1, 0, 3));

    // A target moving at constant velocity is followed at a fixed offset of velocity / speed once
    // the start-up has decayed.
    const host::Vector3 velocity{2, 0, 1};
    host::Vector3 target{}, follower{5, 0, -5};
    const float dt = 0.02f, speed = 10;
    for (int i = 0; i < 200; ++i) {
        // The helper needs the target at both ends of the step, so the old position is saved
        // before the move.
        const host::Vector3 old = target;
        target += velocity * dt;
        follower = VectorExtentions::SuperSmoothLerp(follower, old, target, dt, speed);
    }
    // After 200 steps of 0.02 s the start-up error has shrunk by about e^-40, leaving the lag of
    // (0.2, 0, 0.1).
    EXPECT_TRUE(host::Approximately(target - follower, velocity / speed, 1e-4f));

    // A still target is approached by e^-k of the remaining distance.
    const host::Vector3 p = VectorExtentions::SuperSmoothLerp({1, 0, 0}, {}, {}, 0.1f, 10);
    // Here k is 0.1 * 10 = 1, so of a distance of 1 about 0.368 remains.
    EXPECT_FLOAT_EQ(p.x, std::exp(-1.0f));
}

TEST(ArrayExtentions, AddCopiesAndAppends) {
    const std::vector<int> original{1, 2};
    const std::vector<int> grown = ArrayExtentions::Add(original, 3);
    EXPECT_EQ(grown, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(original, (std::vector<int>{1, 2}));
    EXPECT_EQ(ArrayExtentions::Add(std::vector<int>{}, 7), std::vector<int>{7});
    // A null list counts as an empty one.
    EXPECT_EQ(ArrayExtentions::Add(static_cast<const std::vector<int>*>(nullptr), 7), std::vector<int>{7});
}

}  // namespace
