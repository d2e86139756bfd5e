/*
 * Fixes the conventions of the rotation and matrix code: a left-handed frame, the right factor
 * applied first, degrees for angles, and Euler angles in the order roll, pitch, yaw. Quaternion
 * tests come first, and the matrix tests then compare their results with quaternion rotation, so a
 * sign error in the latter can show up in both. Expected values come from simple axis turns or
 * from a second way of computing the same thing. Degenerate input such as zero vectors, opposite
 * directions and singular matrices has a defined result that is checked as well.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MathExpect.h"
#include "host/math/Math.h"

using namespace host;

TEST(MathQuaternion, PositiveAnglesFollowTheLeftHandedFrame) {
    struct Case {
        Vector3 axis, from, to;
    };
    // A positive quarter turn about up takes forward to right, about forward takes right to up,
    // and about right takes up to forward. Reversing the sense of any one of them would break the
    // frame.
    for (const Case& c : std::vector<Case>{{Vector3::Up(), Vector3::Forward(), Vector3::Right()},
                                           {Vector3::Forward(), Vector3::Right(), Vector3::Up()},
                                           {Vector3::Right(), Vector3::Up(), Vector3::Forward()}}) {
        const Quaternion q = Quaternion::AngleAxis(90, c.axis * 3);  // axis length must not matter
        EXPECT_TRUE(Near(q * c.from, c.to)) << testing::PrintToString(c.axis);
        // The signed angle tells +90 from -90.
        EXPECT_NEAR(SignedAngle(c.from, q * c.from, c.axis), 90, 1e-3f);
    }
    // The three Euler components are turns about right, up and forward, in that order, and agree
    // with the axis turns above.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right()));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::Up(), Vector3::Forward()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up()));
    // A zero axis has no direction to normalise, so the result is the identity rather than NaN.
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::Zero()), Quaternion::Identity());
    EXPECT_EQ(Quaternion(), Quaternion::Identity());
}

TEST(MathQuaternion, ProductAppliesTheRightFactorFirst) {
    const Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
    const Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
    // pitch takes Up to Forward, then yaw takes Forward to Right.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::Up(), Vector3::Right()));
    // Rotating in two steps must agree with rotating once by the product.
    EXPECT_TRUE(Near(yaw * (pitch * Vector3::Up()), Vector3::Right()));
    // The other order leaves Up pointing Forward.
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::Up(), Vector3::Forward()));
    const Quaternion q = Quaternion::Euler(12, -50, 77);
    EXPECT_TRUE(SameRotation(q * Inverse(q), Quaternion::Identity(), 1e-4f));
    EXPECT_TRUE(Near(Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5f));
}

TEST(MathQuaternion, EulerIsYawThenPitchThenRollAndRoundTrips) {
    struct Case {
        Vector3 in;
        Vector3 expected;  // in 0..360
        bool gimbal;       // pitch at +-90: only the rotation is unique
    };
    // Inputs outside 0..360 come back wrapped: -30 as 330, 735 as 15 and -360 as 0. The rows at
    // 80, -89 and 89.9 come near the pitch limit without reaching it, so their three angles must
    // still be recovered.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{10, 20, 30}, {10, 20, 30}, false},
        {{-30, 45, 170}, {330, 45, 170}, false},
        {{80, 300, 359}, {80, 300, 359}, false},
        {{-89, -10, -20}, {271, 350, 340}, false},
        {{89.9f, 10, 20}, {89.9f, 10, 20}, false},
        {{0, 720 + 15, -360}, {0, 15, 0}, false},
        {{0, 180, 0}, {0, 180, 0}, false},
        {{90, 30, 0}, {90, 30, 0}, true},
        {{90, 30, 20}, {90, 0, 0}, true},
        {{-90, 10, 40}, {270, 0, 0}, true},
        {{270, 200, 0}, {270, 200, 0}, true},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        // Since the right factor acts first, this product rolls about forward, then pitches about
        // right, then yaws about up.
        const Quaternion byHand = Quaternion::AngleAxis(c.in.y, Vector3::Up()) *
                                  Quaternion::AngleAxis(c.in.x, Vector3::Right()) *
                                  Quaternion::AngleAxis(c.in.z, Vector3::Forward());
        EXPECT_TRUE(SameRotation(q, byHand)) << testing::PrintToString(c.in);

        const Vector3 e = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f) << testing::PrintToString(c.in);
            // The range is half open, so a full turn must be reported as 0 and not as 360.
            EXPECT_LT(e[i], 360.0f) << testing::PrintToString(c.in);
        }
        // Rebuilding from the extracted angles is the test that holds for locked pitch too, where
        // different yaw and roll pairs give one rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f))
            << testing::PrintToString(c.in) << " gave " << testing::PrintToString(e);
        // With pitch locked, roll must be exactly 0 and yaw takes up the whole turn. The expected
        // yaw in those rows is not compared; the rotation check above covers it.
        if (c.gimbal) {
            EXPECT_NEAR(Mathf::DeltaAngle(e.x, c.expected.x), 0, 1e-3f) << testing::PrintToString(c.in);
            EXPECT_EQ(e.z, 0) << testing::PrintToString(c.in);
        } else {
            // DeltaAngle measures around the circle, so 359.999 against 0 counts as a tiny error
            // and not as nearly 360.
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(Mathf::DeltaAngle(e[i], c.expected[i]), 0, 1e-2f)
                    << testing::PrintToString(c.in) << " gave " << testing::PrintToString(e);
        }
    }
    // Yaw and roll of a locked pitch fold into one turn: (90, 30, 20) is yaw 10 with pitch 90.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(90, 30, 20), Quaternion::Euler(90, 10, 0), 2e-3f));
}

TEST(MathQuaternion, LookRotationAimsForwardAndKeepsUpUp) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
    // A zero direction gives nothing to aim at, so the result is the identity.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Back()), Quaternion::Euler(0, 180, 0)));

    struct Case {
        Vector3 forward, up;
    };
    // None of the directions needs unit length. The third row has an up vector tilted sideways,
    // which forces a roll, and the last has up pointing down, which turns the frame over.
    for (const Case& c : std::vector<Case>{{{1, 2, 3}, Vector3::Up()},
                                           {{-4, -1, 0.5f}, Vector3::Up()},
                                           {{0, 0, 1}, {1, 1, 0}},
                                           {{0.3f, -0.2f, -0.9f}, {0, -1, 0}}}) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        const Vector3 f = c.forward.Normalized();
        EXPECT_TRUE(Near(q * Vector3::Forward(), f)) << testing::PrintToString(c.forward);
        const Vector3 up = q * Vector3::Up();
        // The up axis is the requested one made perpendicular to forward.
        EXPECT_TRUE(Near(up, ProjectOnPlane(c.up, f).Normalized())) << testing::PrintToString(c.forward);
        EXPECT_NEAR(Dot(Normalize(q), Normalize(q)), 1, 1e-6f);
    }

    // Forward parallel to up: forward is still honoured and the result is a proper rotation.
    for (const Vector3& f : {Vector3::Up(), Vector3::Down(), Vector3{0, 5, 0}}) {
        // The up vector has no part perpendicular to forward here, so it cannot settle the roll.
        // Only the aim, unit length and right angle between the axes are checked, not which up
        // axis is chosen.
        const Quaternion q = Quaternion::LookRotation(f, Vector3::Up());
        EXPECT_TRUE(Near(q * Vector3::Forward(), f.Normalized())) << testing::PrintToString(f);
        EXPECT_NEAR(Dot(q, q), 1, 1e-6f);
        EXPECT_NEAR(Dot(q * Vector3::Up(), q * Vector3::Forward()), 0, 1e-6f);
    }
}

TEST(MathQuaternion, FromToRotationTakesTheShortestArc) {
    struct Case {
        Vector3 from, to;
    };
    // Besides ordinary pairs, the rows cover opposite directions, where the cross product vanishes
    // and an axis must be picked, a nearly parallel pair, and parallel vectors of different
    // length, which need no turn.
    for (const Case& c : std::vector<Case>{{Vector3::Forward(), Vector3::Right()},
                                           {{1, 2, 3}, {-3, 0.5f, 2}},
                                           {Vector3::Forward(), Vector3::Back()},
                                           {Vector3::Right(), Vector3::Left() * 4},
                                           {Vector3::Up(), Vector3{1e-4f, 1, 0}},
                                           {{2, 2, 2}, {1, 1, 1}}}) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 2e-6f))
            << testing::PrintToString(c.from) << " -> " << testing::PrintToString(c.to);
        // The turn must be no larger than the angle between the vectors. Without this check, a
        // rotation with extra twist about the target would also pass.
        EXPECT_NEAR(Angle(Quaternion::Identity(), q), Angle(c.from, c.to), 1e-3f);
    }
    // Turning round keeps the car upright: the half turn is about Up.
    EXPECT_TRUE(
        Near(Quaternion::FromToRotation(Vector3::Forward(), Vector3::Back()) * Vector3::Up(), Vector3::Up()));
    // A zero vector has no direction to turn from, so nothing is rotated.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(MathQuaternion, AngleInterpolationAndRotateTowards) {
    const Quaternion a = Quaternion::Euler(10, 20, 30);
    EXPECT_EQ(Angle(a, a), 0);
    // A quaternion and its negative describe the same rotation, so the angle between them is 0.
    EXPECT_EQ(Angle(a, -a), 0);
    // The cosine of such a small half angle rounds to 1 in float, so an angle taken from the arc
    // cosine of the dot product alone would read 0.
    EXPECT_NEAR(Angle(Quaternion::Identity(), Quaternion::AngleAxis(0.01f, Vector3::Up())), 0.01f, 1e-5f);
    // The angle is the shorter way round: 270 degrees one way is 90 the other.
    EXPECT_NEAR(Angle(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up())), 90, 1e-3f);

    const Quaternion quarter = Quaternion::AngleAxis(90, Vector3::Up());
    EXPECT_TRUE(
        SameRotation(Slerp(Quaternion::Identity(), quarter, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    // The end point is the same rotation with its sign reversed. Interpolation must flip it first,
    // or it would go the long way round and miss 45 degrees.
    EXPECT_TRUE(SameRotation(Slerp(Quaternion::Identity(), -quarter, 0.5f),
                             Quaternion::AngleAxis(45, Vector3::Up())));
    // Slerp clamps its factor, so 3 acts as 1 and stops at the end; the unclamped form carries on
    // to twice the quarter turn.
    EXPECT_TRUE(SameRotation(Slerp(Quaternion::Identity(), quarter, 3), quarter));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(Quaternion::Identity(), quarter, 2),
                             Quaternion::AngleAxis(180, Vector3::Up())));
    // At the midpoint, linear blending and Slerp agree by symmetry, so 45 degrees holds for both.
    // The factor of -1 below is clamped to 0.
    EXPECT_TRUE(
        SameRotation(Lerp(Quaternion::Identity(), quarter, 0.5f), Quaternion::AngleAxis(45, Vector3::Up())));
    EXPECT_TRUE(SameRotation(Lerp(Quaternion::Identity(), quarter, -1), Quaternion::Identity()));
    const Quaternion tiny = Quaternion::AngleAxis(0.001f, Vector3::Right());
    // The sine that Slerp conventionally divides by is almost zero for so small an angle, yet half
    // of it must still come out.
    EXPECT_NEAR(Angle(Quaternion::Identity(), Slerp(Quaternion::Identity(), tiny, 0.5f)), 0.0005f, 1e-5f);

    const Quaternion target = Quaternion::Euler(0, 90, 0);
    // A step of 30 out of 90 leaves 60 to go.
    const Quaternion step = RotateTowards(Quaternion::Identity(), target, 30);
    EXPECT_NEAR(Angle(Quaternion::Identity(), step), 30, 1e-3f);
    EXPECT_NEAR(Angle(step, target), 60, 1e-3f);
    // A limit larger than the remaining angle gives the target exactly, without overshoot.
    EXPECT_EQ(RotateTowards(Quaternion::Identity(), target, 120), target);

    float deg = 0;
    Vector3 axis;
    // An angle beyond 180 must come back as 250 about the same axis, not as 110 about the opposite
    // one, although both are the same rotation.
    Quaternion::AngleAxis(250, Vector3(1, 1, 0)).ToAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 250, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3(1, 1, 0).Normalized()));
    // A zero quaternion cannot be scaled to unit length, so it becomes the identity.
    EXPECT_EQ(Normalize(Quaternion(0, 0, 0, 0)), Quaternion::Identity());
}

// ---- matrices ----

namespace {
// Holds the three inputs of a TRS matrix, kept apart so that results can be compared with the
// separate parts.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
// Builds the list on the first call and hands out the same one afterwards. Scales are positive,
// since column lengths alone could not bring back a sign. Entries 1 and 2 are also used by index
// in the composition check, so their order matters.
const std::vector<Pose>& Poses() {
    static const std::vector<Pose> poses = {
        {{0, 0, 0}, Quaternion::Identity(), {1, 1, 1}},
        {{1, 2, 3}, Quaternion::Euler(30, 45, 60), {1, 1, 1}},
        {{-5, 0.5f, 100}, Quaternion::Euler(-80, 190, 5), {2, 0.5f, 3}},
        {{0.1f, -7, 2}, Quaternion::AngleAxis(123, Vector3(1, -2, 0.5f)), {0.01f, 4, 1}},
    };
    return poses;
}
}  // namespace

TEST(MathMatrix, TRSAgreesWithQuaternionRotation) {
    const std::vector<Vector3> points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {3, -2, 5}};
    for (const Pose& p : Poses()) {
        const Matrix4x4 m = Matrix4x4::TRS(p.position, p.rotation, p.scale);
        for (const Vector3& v : points) {
            // Scale applies first, then rotation, then translation; with unequal scales another
            // order would give different points.
            const Vector3 expected = p.position + p.rotation * Scale(p.scale, v);
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(v), expected, 1e-4f));
            EXPECT_TRUE(Near(m.MultiplyPoint(v), expected, 1e-4f));
            // Directions take scale and rotation but not the position.
            EXPECT_TRUE(Near(m.MultiplyVector(v), p.rotation * Scale(p.scale, v), 1e-4f));
        }
        EXPECT_EQ(m.GetPosition(), p.position);
        EXPECT_TRUE(SameRotation(m.Rotation(), p.rotation, 1e-2f));
        EXPECT_TRUE(Near(m.LossyScale(), p.scale, 1e-5f));
    }
    // Composition: the right matrix applies first, as with quaternions.
    const Matrix4x4 a = Matrix4x4::TRS(Poses()[1].position, Poses()[1].rotation, Poses()[1].scale);
    const Matrix4x4 b = Matrix4x4::TRS(Poses()[2].position, Poses()[2].rotation, Poses()[2].scale);
    // Applying b and then a to the point must equal applying the product once. The tolerance is
    // wider because b places points about 100 units away.
    EXPECT_TRUE(Near((a * b).MultiplyPoint3x4(Vector3(1, 2, 3)),
                     a.MultiplyPoint3x4(b.MultiplyPoint3x4(Vector3(1, 2, 3))), 1e-3f));
}

TEST(MathMatrix, InverseRoundTripsAndSingularGivesZero) {
    std::vector<Matrix4x4> ms;
    for (const Pose& p : Poses())
        ms.push_back(Matrix4x4::TRS(p.position, p.rotation, p.scale));
    // A perspective matrix has a bottom row other than (0, 0, 0, 1), so its inverse needs the full
    // 4×4 calculation and not a shortcut for poses.
    ms.push_back(Matrix4x4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000));
    ms.push_back(Matrix4x4::Ortho(0, 800, 0, 600, -1, 1));
    for (const Matrix4x4& m : ms) {
        const Matrix4x4 i = m * m.Inverse();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(i(r, c), r == c ? 1 : 0, 1e-4f) << r << "," << c;
        EXPECT_EQ(m.Transpose().Transpose(), m);
        EXPECT_EQ(m.Transpose().GetRow(1), m.GetColumn(1));
    }
    // Flattening y makes the determinant 0. The result is then the zero matrix, which a caller can
    // test for, instead of infinities.
    EXPECT_EQ(Matrix4x4::Scale(Vector3(1, 0, 1)).Inverse(), Matrix4x4::Zero());
    // The determinant of a scale is the product of its factors: 2 × 3 × 4.
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).Determinant(), 24);
}

TEST(MathMatrix, CameraMatricesMapTheLeftHandedFrameToOpenGL) {
    // A camera 10 m behind the origin, turned to look along +x (right).
    const Vector3 camPos{-10, 1, 0};
    const Quaternion camRot = Quaternion::LookRotation(Vector3::Right());
    const Matrix4x4 view = Matrix4x4::View(camPos, camRot);
    const Matrix4x4 proj = Matrix4x4::Perspective(60, 1.5f, 0.5f, 100);
    // The view matrix stands on the right because points must enter camera space before they are
    // projected.
    const Matrix4x4 vp = proj * view;
    // MultiplyPoint divides by w, which gives normalised device coordinates; MultiplyPoint3x4
    // would leave out that division.
    const auto ndc = [&](const Vector3& world) { return vp.MultiplyPoint(world); };

    // A point on the viewing axis lands in the middle of the image, and at 5 m it lies between the
    // planes at 0.5 and 100, so its depth is inside -1..1.
    const Vector3 ahead = ndc(camPos + Vector3::Right() * 5);
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_NEAR(ahead.y, 0, 1e-5f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    EXPECT_NEAR(ndc(camPos + Vector3::Right() * 0.5f).z, -1, 1e-4f);                 // near plane
    EXPECT_NEAR(ndc(camPos + Vector3::Right() * 100).z, 1, 1e-4f);                   // far plane
    EXPECT_GT(ndc(camPos + Vector3::Right() * 5 + camRot * Vector3::Right()).x, 0);  // camera's right -> +x
    EXPECT_GT(ndc(camPos + Vector3::Right() * 5 + Vector3::Up()).y, 0);
    // Facing +x in this frame, the right hand points to world -z.
    EXPECT_GT(ndc(camPos + Vector3::Right() * 5 + Vector3::Back()).x, 0);
    EXPECT_LT(ndc(camPos + Vector3::Right() * 5 + Vector3::Forward()).x, 0);
    // Farther points get larger depth.
    EXPECT_LT(ndc(camPos + Vector3::Right() * 5).z, ndc(camPos + Vector3::Right() * 50).z);

    // View is the inverse camera pose with z negated.
    const Matrix4x4 pose = Matrix4x4::TRS(camPos, camRot, Vector3::One());
    // The camera looks along its +z while OpenGL eye space looks along -z, so the flip comes after
    // the inverse pose, on its left.
    const Matrix4x4 flip = Matrix4x4::Scale(Vector3(1, 1, -1));
    const Matrix4x4 expected = flip * pose.Inverse();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view.m[i], expected.m[i], 1e-5f) << i;

    const Matrix4x4 look = Matrix4x4::LookAt(Vector3(1, 1, 1), Vector3(4, 1, 5));
    // LookAt returns the pose of the looking object and not a view matrix: its position is the eye
    // itself, and forward is (3, 0, 4) / 5 = (0.6, 0, 0.8).
    EXPECT_EQ(look.GetPosition(), Vector3(1, 1, 1));
    EXPECT_TRUE(Near(look.MultiplyVector(Vector3::Forward()), Vector3(0.6f, 0, 0.8f)));
}
