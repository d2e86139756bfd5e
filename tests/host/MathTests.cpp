/*
 * Pins down the numeric behaviour of the host math library: scalar helpers, vectors, bounds,
 * planes, rays, rectangles and colours. Many tests run a table of inputs through one function and
 * stream the inputs on failure, so a broken row can be identified. Exact comparison is used where
 * a result must land on a value, such as a clamped end or a target, and a tolerance where rounding
 * is expected. The expected values also fix conventions that callers depend on, such as the sign
 * of angles, inclusive or exclusive edges, and results for zero or NaN input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MathExpect.h"
#include "host/math/Math.h"

using namespace host;

namespace {
// Smallest positive float. The checks using it need subnormal values to be kept, not flushed to
// zero.
constexpr float Denorm = std::numeric_limits<float>::denorm_min();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
}  // namespace

// ---- scalars ----

TEST(MathScalar, LerpClampsAndInverseLerpHandlesEqualAndReversedEnds) {
    struct Case {
        float a, b, t, lerp;
    };
    // t is clamped to 0..1, so -1 gives a and 2 gives b. With reversed ends, 10 to 0 at 0.25 is 10
    // - 2.5 = 7.5.
    for (const Case& c :
         std::vector<Case>{{0, 10, -1, 0}, {0, 10, 2, 10}, {0, 10, 0.25f, 2.5f}, {10, 0, 0.25f, 7.5f}})
        EXPECT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp) << c.a << " " << c.b << " " << c.t;
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);

    struct Inv {
        float a, b, v, expected;
    };
    // Reversed ends still measure from a: for 2 to 1 at 1.5, (1.5 - 2) / (1 - 2) = 0.5. Equal ends
    // leave nothing to divide by and give 0, whatever v is.
    for (const Inv& c : std::vector<Inv>{{2, 1, 0.5f, 1},
                                         {2, 1, 1, 1},
                                         {2, 1, 1.5f, 0.5f},
                                         {2, 1, 2, 0},
                                         {2, 1, 9, 0},
                                         {3, 3, 7, 0},
                                         {3, 3, 3, 0},
                                         {0, 10, 5, 0.5f},
                                         {0, 10, -5, 0},
                                         {0, 10, 50, 1}})
        EXPECT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.expected) << c.a << " " << c.b << " " << c.v;
}

TEST(MathScalar, MoveTowardsLandsOnTargetWithoutOvershoot) {
    struct Case {
        float c, t, d, expected;
    };
    // The step is a size, not a direction: 0 towards -10 by 3 gives -3. A step at least as long as
    // the gap returns the target exactly, as in 5 to -5 by 20.
    for (const Case& k : std::vector<Case>{{0, 10, 3, 3},
                                           {0, 1, 3, 1},
                                           {5, -5, 20, -5},
                                           {0, -10, 3, -3},
                                           {2, 2, 0, 2},
                                           {0, 0.1f, 0.1f, 0.1f}})
        EXPECT_EQ(Mathf::MoveTowards(k.c, k.t, k.d), k.expected) << k.c << " -> " << k.t << " by " << k.d;
    // Angles take the short way round and still stop on the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    // The gap is 20 degrees, less than the step, so the result is the target as given, 10, and not
    // the equivalent 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);
}

TEST(MathScalar, SignCountsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // Negative zero compares equal to zero, so it counts as positive too; reading the sign bit
    // would break this.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(Denorm), 1.0f);
    EXPECT_EQ(Mathf::Sign(-Denorm), -1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(MathScalar, ApproximatelyIsRelativeForLargeValuesAndExactNearZero) {
    struct Case {
        float a, b;
        bool expected;
    };
    // The rows bracket the tolerance. Around 1e6 a gap of 0.5 passes and 2 fails, while against 0
    // even 1e-30 fails and only a few denormal steps pass. Comparing a small remainder with 0 is
    // therefore close to an exact test.
    for (const Case& c : std::vector<Case>{{0, 0, true},
                                           {0, 5 * Denorm, true},
                                           {0, 8 * Denorm, false},
                                           {0, 1e-30f, false},
                                           {0, 1e-7f, false},
                                           {1, 1 + 1e-7f, true},
                                           {1, 1.00001f, false},
                                           {1e6f, 1e6f + 0.5f, true},
                                           {1e6f, 1e6f + 2, false},
                                           {-1e6f, -1e6f - 0.5f, true},
                                           {1, -1, false}})
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
}

TEST(MathScalar, RoundingSendsHalvesToEvenAndSaturatesInts) {
    struct Case {
        float v;
        int expected;
    };
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The value just below 2.5 is no
    // tie, and 8388607.5 is the largest float that still has a fraction.
    for (const Case& c : std::vector<Case>{{0.5f, 0},
                                           {1.5f, 2},
                                           {2.5f, 2},
                                           {3.5f, 4},
                                           {-0.5f, 0},
                                           {-1.5f, -2},
                                           {-2.5f, -2},
                                           {2.4999998f, 2},
                                           {2.6f, 3},
                                           {-2.6f, -3},
                                           {8388607.5f, 8388608}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.v), c.expected) << c.v;
        EXPECT_EQ(Mathf::Round(c.v), static_cast<float>(c.expected)) << c.v;
    }
    // Converting an out-of-range float or NaN to int is undefined in C++, so the function has to
    // handle these before the cast.
    EXPECT_EQ(Mathf::RoundToInt(3e10f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(-3e10f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::RoundToInt(NaN), 0);
    // Floor goes towards negative infinity and ceil towards positive infinity, unlike a cast,
    // which cuts towards zero.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.01f), 2);
}

TEST(MathScalar, WrappingAndAngleDifferences) {
    // Negative input wraps into the range from 0 up to the length: -1 + 3 = 2. PingPong folds back
    // instead, so 4 on a length of 3 is 3 - 1 = 2.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7, 3), 1);
    EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_FLOAT_EQ(Mathf::PingPong(-1, 3), 1);
    struct Case {
        float a, b, delta;
    };
    // The result is the shortest signed turn. Whole turns drop out, so -720 to 30 is 30, and an
    // exact half turn is reported as 180, not -180.
    for (const Case& c : std::vector<Case>{{10, 350, -20},
                                           {350, 10, 20},
                                           {0, 180, 180},
                                           {0, 540, 180},
                                           {0, -190, 170},
                                           {-720, 30, 30},
                                           {45, 45, 0}})
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.a, c.b), c.delta) << c.a << " -> " << c.b;
    // The result is not wrapped back below 360: 350 plus half of the 20 degree turn is 360. In the
    // next check t is clamped to 1, giving 370.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 7), 370);
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // Follows 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2), 10);
}

TEST(MathScalar, SmoothDampSettlesWithoutOvershootAndRespectsMaxSpeed) {
    // v is passed by reference and carries the speed from one step to the next, so each moving
    // value needs its own.
    float x = 0, v = 0;
    // 300 steps of 0.02 are six seconds, twenty times the smooth time, enough to settle. ASSERT
    // stops at the first bad step.
    for (int i = 0; i < 300; ++i) {
        const float prev = x;
        x = Mathf::SmoothDamp(x, 10, v, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(x, 10.0f) << "step " << i;
        ASSERT_GE(x, prev) << "step " << i;
    }
    EXPECT_NEAR(x, 10, 1e-3f);
    EXPECT_NEAR(v, 0, 1e-2f);

    float y = 0, vy = 0;
    for (int i = 0; i < 50; ++i)
        y = Mathf::SmoothDamp(y, 100, vy, 0.3f, 2.0f, 0.02f);  // one second
    // At a top speed of 2, one second covers about 2 units. The lower bound allows for speeding
    // up, the upper one for a little slack.
    EXPECT_GT(y, 1.0f);
    EXPECT_LT(y, 2.2f);

    // Arriving fast must stop on the target, not swing past it.
    float w = 0, vw = 50;
    // The starting speed of 50 covers 50 * 0.02 = 1 unit per step, the whole distance, so the
    // overshoot guard is needed at once. The exact check afterwards holds only if the value is set
    // to the target.
    for (int i = 0; i < 20; ++i) {
        w = Mathf::SmoothDamp(w, 1, vw, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(w, 1.0f) << "step " << i;
    }
    EXPECT_EQ(w, 1.0f);

    // No time passing changes nothing, and no NaN creeps into the velocity.
    float z = 4, vz = 1.5f;
    // Velocity worked out by dividing by a zero time step would turn into NaN, and being kept by
    // the caller it would spoil later steps.
    EXPECT_EQ(Mathf::SmoothDamp(z, 4, vz, 0.3f, Mathf::Infinity, 0), 4);
    EXPECT_EQ(vz, 1.5f);

    // The angle version takes the short way through 360.
    float a = 350, va = 0;
    for (int i = 0; i < 300; ++i)
        a = Mathf::SmoothDampAngle(a, 10, va, 0.2f, Mathf::Infinity, 0.02f);
    // The angle passes 360 and settles near 370, so it is compared with 10 through DeltaAngle and
    // then checked to be unwrapped.
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10), 0, 1e-3f);
    EXPECT_NEAR(a, 370, 1e-3f);
}

// ---- vectors ----

TEST(MathVector, SignedAngleFollowsTheLeftHandedFrame) {
    struct Case {
        Vector3 from, to, axis;
        float expected;
    };
    // The axis decides only the sign, so turning Up into Down flips 90 to -90. The (1, 5, 1) row
    // expects about 78.9 degrees; its projection on the ground would give 45. Opposite vectors
    // have no turning side and yield positive 180.
    const std::vector<Case> cases = {
        {Vector3::Forward(), Vector3::Right(), Vector3::Up(), 90},  // clockwise seen from above
        {Vector3::Right(), Vector3::Forward(), Vector3::Up(), -90},
        {Vector3::Forward(), Vector3::Left(), Vector3::Up(), -90},
        {Vector3::Forward(), Vector3::Right(), Vector3::Down(), -90},
        {Vector3::Right(), Vector3::Up(), Vector3::Forward(), 90},
        {Vector3::Up(), Vector3::Forward(), Vector3::Right(), 90},
        // The size is the full 3-D angle, not the angle of the projection on the axis's plane.
        {Vector3::Forward(), Vector3{1, 5, 1}, Vector3::Up(),
         std::acos(1 / std::sqrt(27.0f)) * Mathf::Rad2Deg},
        {Vector3::Forward(), Vector3::Back(), Vector3::Up(), 180},
        {Vector3::Zero(), Vector3::Right(), Vector3::Up(), 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.expected, 1e-4f)
            << testing::PrintToString(c.from) << " -> " << testing::PrintToString(c.to) << " about "
            << testing::PrintToString(c.axis);
    // The cross product must agree with the signs above: Forward to Right turns positively about
    // Up.
    EXPECT_EQ(Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    EXPECT_EQ(Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    // 2-D: counter-clockwise positive.
    EXPECT_NEAR(SignedAngle(Vector2{1, 0}, Vector2{0, 1}), 90, 1e-5f);
    EXPECT_NEAR(SignedAngle(Vector2{1, 0}, Vector2{1, -1}), -45, 1e-5f);
}

TEST(MathVector, AngleIsAccurateForTinyAndExtremeInputs) {
    // A zero vector has no direction; the answer is 0 rather than NaN.
    EXPECT_EQ(Angle(Vector3::Zero(), Vector3::Up()), 0);
    EXPECT_EQ(Angle(Vector3{3, 4, 5}, Vector3{3, 4, 5}), 0);
    // acos of a float dot product cannot see 0.0057 degrees; this must.
    EXPECT_NEAR(Angle(Vector3::Right(), Vector3{1, 1e-4f, 0}), 1e-4f * Mathf::Rad2Deg, 1e-8f);
    // Squaring 1e30 overflows a float and squaring 1e-30 underflows to zero, so the angle cannot
    // rest on plain float squared lengths.
    EXPECT_NEAR(Angle(Vector3{1e30f, 0, 0}, Vector3{0, 0, 1e30f}), 90, 1e-4f);
    EXPECT_NEAR(Angle(Vector3{1e-30f, 0, 0}, Vector3{0, 1e-30f, 0}), 90, 1e-4f);
    EXPECT_NEAR(Angle(Vector3::Up(), Vector3::Down()), 180, 1e-5f);
    EXPECT_NEAR(Angle(Vector2{1, 0}, Vector2{-1, 1e-4f}), 180 - 1e-4f * Mathf::Rad2Deg, 1e-4f);
}

TEST(MathVector, NormalizeMoveAndClamp) {
    // Vectors that are too short become zero instead of being scaled up from noise. The cutoff
    // lies between 1e-6 and 2e-5.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero());
    EXPECT_TRUE(Near(Vector3(2e-5f, 0, 0).Normalized(), Vector3::Right()));
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f)));
    Vector3 n{0, -7, 0};
    n.Normalize();
    EXPECT_EQ(n, Vector3::Down());
    EXPECT_EQ(Vector2(0, 1e-6f).Normalized(), Vector2::Zero());

    // A step longer than the distance returns the target exactly. The next line moves 1 along a
    // vector of length 5, giving a fifth of it.
    EXPECT_EQ(MoveTowards(Vector3::Zero(), Vector3(0, 0, 1), 5), Vector3(0, 0, 1));
    EXPECT_TRUE(Near(MoveTowards(Vector3::Zero(), Vector3(3, 0, 4), 1), Vector3(0.6f, 0, 0.8f)));
    EXPECT_EQ(MoveTowards(Vector2{1, 1}, Vector2{1, 3}, 0.5f), Vector2(1, 1.5f));

    EXPECT_TRUE(Near(ClampMagnitude(Vector3(0, 30, 40), 5), Vector3(0, 3, 4)));
    // Length 5 is already at the limit, so the vector must come back unchanged, without rounding
    // from a rescale.
    EXPECT_EQ(ClampMagnitude(Vector3(0, 3, 4), 5), Vector3(0, 3, 4));

    EXPECT_EQ(Lerp(Vector3::Zero(), Vector3::One(), 3), Vector3::One());
    EXPECT_EQ(LerpUnclamped(Vector3::Zero(), Vector3::One(), 3), Vector3(3, 3, 3));
    EXPECT_EQ(Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18));
    EXPECT_EQ(Min(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(1, 2, 3));
    EXPECT_EQ(Max(Vector3(1, 5, 3), Vector3(4, 2, 6)), Vector3(4, 5, 6));
    Vector3 idx{7, 8, 9};
    // The index operator gives write access to the component, so the sum is 7 + 8 + 1 = 16.
    idx[2] = 1;
    EXPECT_EQ(idx[0] + idx[1] + idx[2], 16);
}

TEST(MathVector, ProjectionsAndReflection) {
    // The target need not have unit length: 10 / 25 * 5 = 2. A zero target gives zero instead of a
    // division by zero.
    EXPECT_TRUE(Near(Project(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(0, 2, 0)));
    EXPECT_EQ(Project(Vector3(1, 2, 3), Vector3::Zero()), Vector3::Zero());
    EXPECT_TRUE(Near(ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, -3, 0)), Vector3(1, 0, 3)));
    EXPECT_TRUE(Near(Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0)));
    // The 2-D result is lifted to a Vector3 because Near takes only that type.
    EXPECT_TRUE(Near(Vector3(Reflect(Vector2(1, -1), Vector2(0, 1)), 0), Vector3(1, 1, 0)));
}

TEST(MathVector, SlerpTurnsDirectionAndBlendsLength) {
    // Direction and length blend separately: halfway between lengths 1 and 2 is 1.5, at 45 degrees
    // from both.
    const Vector3 mid = Slerp(Vector3::Forward(), Vector3::Right() * 2, 0.5f);
    EXPECT_NEAR(mid.Magnitude(), 1.5f, 1e-5f);
    EXPECT_NEAR(Angle(mid, Vector3::Forward()), 45, 1e-4f);
    EXPECT_NEAR(Angle(mid, Vector3::Right()), 45, 1e-4f);
    EXPECT_TRUE(Near(Slerp(Vector3::Forward(), Vector3::Right(), 2), Vector3::Right()));
    // Opposite vectors still pass through a perpendicular of unit length.
    const Vector3 half = Slerp(Vector3::Forward(), Vector3::Back(), 0.5f);
    EXPECT_NEAR(half.Magnitude(), 1, 1e-5f);
    EXPECT_NEAR(Dot(half, Vector3::Forward()), 0, 1e-5f);
    // Zero has no direction to turn from, so the result is simply half of the other vector.
    EXPECT_TRUE(Near(Slerp(Vector3::Zero(), Vector3::Up(), 0.5f), Vector3(0, 0.5f, 0)));
}

// ---- shapes and colours ----

TEST(MathShapes, BoundsGrowAndAnswerQueries) {
    // The constructor takes the centre and the full size, while extents stores half the size.
    Bounds b{Vector3::Zero(), Vector3(2, 2, 2)};
    EXPECT_EQ(b.extents, Vector3::One());
    // Only the side facing the point moves: x grows from -1..1 to -1..3, which shifts the centre
    // to 1.
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    EXPECT_EQ(b.center, Vector3(1, 0, 0));
    // This box spans y from 4 to 6, so the total becomes -1 to 6, a height of 7.
    b.Encapsulate(Bounds{Vector3(0, 5, 0), Vector3(2, 2, 2)});
    EXPECT_EQ(b.Max(), Vector3(3, 6, 1));
    EXPECT_EQ(b.Size(), Vector3(4, 7, 2));

    const Bounds unit{Vector3::Zero(), Vector3(2, 2, 2)};
    EXPECT_TRUE(unit.Contains(Vector3(1, 0, -1)));  // on a face
    EXPECT_FALSE(unit.Contains(Vector3(1.001f, 0, 0)));
    EXPECT_TRUE(unit.Intersects(Bounds{Vector3(2, 0, 0), Vector3(2, 2, 2)}));  // touching
    EXPECT_FALSE(unit.Intersects(Bounds{Vector3(2.1f, 0, 0), Vector3(2, 2, 2)}));
    EXPECT_EQ(unit.ClosestPoint(Vector3(5, 0.5f, -3)), Vector3(1, 0.5f, -1));
    EXPECT_EQ(unit.ClosestPoint(Vector3(0.2f, 0.3f, 0.4f)), Vector3(0.2f, 0.3f, 0.4f));
    // The point is 3 outside in x and 4 outside in y; inside the box the distance is 0.
    EXPECT_FLOAT_EQ(unit.SqrDistance(Vector3(4, 5, 0)), 9 + 16);
    EXPECT_EQ(unit.SqrDistance(Vector3(0.5f, 0, 0)), 0);
    Bounds e = unit;
    // The amount is added to the full size, so each face moves out by 1.
    e.Expand(2);
    EXPECT_EQ(e.Size(), Vector3(4, 4, 4));

    float d = -1;
    // The near face is at z = -1, so the ray from -5 travels 4. A ray that starts inside reports
    // 0.
    EXPECT_TRUE(unit.IntersectRay(Ray{Vector3(0, 0, -5), Vector3::Forward()}, d));
    EXPECT_FLOAT_EQ(d, 4);
    EXPECT_TRUE(unit.IntersectRay(Ray{Vector3::Zero(), Vector3::Up()}, d));
    EXPECT_EQ(d, 0);
    // A box behind the origin is no hit, and the ray below passes at y = 2, above the top face at
    // 1.
    EXPECT_FALSE(unit.IntersectRay(Ray{Vector3(0, 0, -5), Vector3::Back()}));
    EXPECT_FALSE(unit.IntersectRay(Ray{Vector3(0, 2, -5), Vector3::Forward()}));
}

TEST(MathShapes, PlaneRaycastDistanceAndSide) {
    const Plane ground{Vector3(0, 2, 0), Vector3(0, 1, 0)};  // y = 1, unnormalized normal
    EXPECT_EQ(ground.normal, Vector3::Up());
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, 4, 5)), 3);
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5, -1, 5)), -2);
    EXPECT_TRUE(ground.GetSide(Vector3(0, 1.5f, 0)));
    EXPECT_FALSE(ground.GetSide(Vector3(0, 0.5f, 0)));
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane(Vector3(3, 9, 4)), Vector3(3, 1, 4)));

    float enter = -1;
    // The ray's direction is normalized, so enter is a length along the slanted path: dropping 4
    // in y takes 4√2.
    EXPECT_TRUE(ground.Raycast(Ray{Vector3(0, 5, 0), Vector3(0, -1, 1)}, enter));
    EXPECT_NEAR(enter, 4 * std::sqrt(2.0f), 1e-5f);
    EXPECT_FALSE(ground.Raycast(Ray{Vector3(0, 5, 0), Vector3::Forward()}, enter));
    // A parallel ray sets enter to 0, while one pointing away returns false with a negative
    // distance. Callers must therefore check the return value before using enter.
    EXPECT_EQ(enter, 0);
    EXPECT_FALSE(ground.Raycast(Ray{Vector3(0, 5, 0), Vector3::Up()}, enter));
    EXPECT_FLOAT_EQ(enter, -4);

    // Point order decides which way the normal faces; here it matches the cross product of Forward
    // and Right, which is Up.
    const Plane three{Vector3::Zero(), Vector3::Forward(), Vector3::Right()};
    EXPECT_TRUE(Near(three.normal, Vector3::Up()));

    const Ray r{Vector3(1, 1, 1), Vector3(0, 0, 10)};
    EXPECT_EQ(r.direction, Vector3::Forward());
    EXPECT_EQ(r.GetPoint(2), Vector3(1, 1, 3));
}

TEST(MathShapes, RectIsHalfOpen) {
    const Rect r{10, 20, 4, 2};
    EXPECT_EQ(r.Center(), Vector2(12, 21));
    EXPECT_EQ(r.Min(), Vector2(10, 20));
    EXPECT_EQ(r.Max(), Vector2(14, 22));
    // The minimum edges belong to the rectangle and the maximum edges do not, so neighbours
    // sharing an edge never both contain a point on it and do not overlap.
    EXPECT_TRUE(r.Contains(Vector2(10, 20)));
    EXPECT_FALSE(r.Contains(Vector2(14, 21)));
    EXPECT_FALSE(r.Contains(Vector2(12, 22)));
    EXPECT_TRUE(r.Contains(Vector2(13.99f, 21.99f)));
    EXPECT_TRUE(r.Overlaps(Rect{13, 21, 5, 5}));
    EXPECT_FALSE(r.Overlaps(Rect{14, 20, 1, 1}));
    // Takes two corners, not a size: the width is 4 - 1 = 3 and the height 6 - 2 = 4.
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
}

TEST(MathShapes, ColorDefaultsToClearAndLerpClamps) {
    EXPECT_EQ(Color(), Color::Clear());
    // Leaving out alpha means opaque, although a default colour is fully clear.
    EXPECT_EQ(Color(0.1f, 0.2f, 0.3f).a, 1);
    EXPECT_EQ(Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Lerp(Color::Black(), Color::White(), 4), Color::White());
    // Arithmetic covers alpha as well and does not clamp, so adding two opaque colours gives alpha
    // 2 and subtracting them gives 0.
    EXPECT_EQ(Color::Red() + Color::Blue(), Color(1, 0, 1, 2));
    EXPECT_EQ(Color::White() - Color::Red(), Color(0, 1, 1, 0));
    EXPECT_EQ(Color(0.5f, 1, 0.25f, 1) * Color::Gray(), Color(0.25f, 0.5f, 0.125f, 1));
    EXPECT_EQ(Color::White() * 0.5f, Color(0.5f, 0.5f, 0.5f, 0.5f));
}
