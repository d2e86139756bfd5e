/*
 * Pins down the noise function's range, lattice values, smoothness, fixed sample values and
 * tolerance of extreme input, then requires the four-lane version to match it. Wide sampling
 * sweeps test general properties, while a few constants catch a changed pattern that would still
 * look like valid noise. The scalar function is the reference for the four-lane one, so a change
 * to either must keep both in step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "host/math/Noise.h"

using host::PerlinNoise;

TEST(NoiseTest, StaysInsideZeroToOneAndUsesTheRange) {
    float lo = 1, hi = 0;
    double sum = 0;
    int n = 0;
    // The steps do not divide 1 evenly, so samples land at many different places inside the cells
    // instead of repeating a few offsets.
    for (float y = -20.0f; y < 20.0f; y += 0.173f)
        for (float x = -20.0f; x < 20.0f; x += 0.131f) {
            const float v = PerlinNoise(x, y);
            ASSERT_GE(v, 0.0f) << x << "," << y;
            ASSERT_LE(v, 1.0f) << x << "," << y;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++n;
        }
    // A function stuck near one half would pass the range check, so the extremes must also be
    // reached and the mean must stay near 0.5.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    EXPECT_NEAR(sum / n, 0.5, 0.05);
}

TEST(NoiseTest, IsHalfOnTheLatticeAndVariesBetween) {
    // Gradient noise contributes nothing at its own lattice points, so whole coordinates give
    // exactly the midpoint, negative ones included.
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x)
            EXPECT_EQ(PerlinNoise(static_cast<float>(x), static_cast<float>(y)), 0.5f) << x << "," << y;
    // More than half of the 50 off-lattice samples must differ clearly from 0.5, which a constant
    // function would fail.
    int away = 0;
    for (int i = 0; i < 50; ++i)
        if (std::fabs(PerlinNoise(i + 0.5f, i * 0.7f + 0.3f) - 0.5f) > 0.05f) ++away;
    EXPECT_GT(away, 25);
}

TEST(NoiseTest, SmallStepsGiveSmallChanges) {
    // The gradient is bounded (a few units per unit of input), so a 1e-3 step moves < 1e-2.
    for (float y = -5.0f; y < 5.0f; y += 0.37f)
        for (float x = -5.0f; x < 5.0f; x += 0.0625f) {
            // The x step of 0.0625 is exact in binary, so x lands precisely on whole numbers and
            // the small step also starts right at cell borders.
            const float v = PerlinNoise(x, y);
            EXPECT_NEAR(PerlinNoise(x + 1e-3f, y), v, 1e-2f) << x << "," << y;
            EXPECT_NEAR(PerlinNoise(x, y + 1e-3f), v, 1e-2f) << x << "," << y;
        }
}

TEST(NoiseTest, IsRepeatableAndDependsOnBothAxes) {
    // Terrain and tracks are built from this pattern: it must not drift between builds.
    // Values from an independent double-precision model of the same lattice.
    EXPECT_NEAR(PerlinNoise(0.5f, 0.5f), 0.25f, 1e-6f);
    EXPECT_NEAR(PerlinNoise(3.7f, -1.2f), 0.3517719f, 1e-6f);
    EXPECT_NEAR(PerlinNoise(-12.25f, 100.75f), 0.5580001f, 1e-6f);
    EXPECT_EQ(PerlinNoise(3.7f, -1.2f), PerlinNoise(3.7f, -1.2f));
    // Swapping the coordinates must change the value, and so must changing y alone below; a
    // pattern that ignored an axis would fail.
    EXPECT_NE(PerlinNoise(3.7f, -1.2f), PerlinNoise(-1.2f, 3.7f));
    EXPECT_NE(PerlinNoise(3.7f, -1.2f), PerlinNoise(3.7f, 5.3f));
    // Huge and non-finite input must not overflow the lattice index.
    for (float big :
         {1e20f, -1e20f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        // Comparisons with NaN are false, so these two checks also reject a NaN result.
        const float v = PerlinNoise(big, 0.25f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(NoiseTest, FourAtOnceGiveTheBitsOfOneAtATime) {
    // Lanes across cell edges, at zero of either sign, far out and not finite (the scalar path).
    const float xs[] = {0.5f,
                        -0.0f,
                        -1.0f,
                        3.7f,
                        -12.25f,
                        255.99f,
                        256.0f,
                        -0.001f,
                        1e8f,
                        2e9f,
                        std::numeric_limits<float>::infinity(),
                        0.3f};
    const float ys[] = {0.5f, 0.25f,  -0.0f, -1.2f, 100.75f, -255.5f,
                        7.0f, 0.999f, -3.5f, 0.5f,  0.5f,    std::numeric_limits<float>::quiet_NaN()};
    // Takes the 12 pairs in three groups of four. The arrays must keep equal lengths that are a
    // multiple of 4, or the last call would read past their end.
    for (std::size_t at = 0; at < std::size(xs); at += 4) {
        float out[4];
        host::PerlinNoise4(xs + at, ys + at, out);
        for (std::size_t i = 0; i < 4; ++i) {
            const float one = PerlinNoise(xs[at + i], ys[at + i]);
            // Comparing bytes also tells 0.0 from -0.0, which == treats as equal.
            EXPECT_EQ(std::memcmp(&out[i], &one, sizeof one), 0) << xs[at + i] << "," << ys[at + i];
        }
    }
    for (float y = -3.0f; y < 3.0f; y += 0.37f)
        for (float x = -3.0f; x < 3.0f; x += 0.25f) {
            // Negated and scaled lanes usually fall in different cells, so a mix-up between lanes
            // would show.
            const float x4[4] = {x, x + 0.061f, -x, x * 7.3f}, y4[4] = {y, -y, y + 0.5f, y * 3.1f};
            float out[4];
            host::PerlinNoise4(x4, y4, out);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(out[i], PerlinNoise(x4[i], y4[i])) << x4[i] << "," << y4[i];
        }
}
