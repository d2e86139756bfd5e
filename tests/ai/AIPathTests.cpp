/*
 * Checks the route curve that drivers follow and the registry through which they find it.
 * BuildRoute turns a list of waypoints into an AIPath, looped unless told otherwise, and the tests
 * query it by distance along the route for position, direction, overtaking zones and speed limit.
 * They cover wrapping on loops, stopping on open routes, and routes too short for a curve. The
 * last test reloads scenes to follow how the registry gains, purges and separates routes per host.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/RouteFixture.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Vector3.h"
#include "support/TestHost.h"

namespace ai_test {
namespace {

using host::Vector3;
using Zorvan::AIPath;
using Zorvan::RoutePoint;

// Compares each axis on its own with an absolute tolerance, for points reached by different
// arithmetic. Waypoints themselves are compared exactly elsewhere.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(AIPathTest, LoopedSquareWrapsAndPassesThroughItsWaypoints) {
    test::TestHost t;
    AIPath& path = BuildRoute(t.host, Square(10));
    EXPECT_EQ(path.PointsCount, 4);
    EXPECT_FLOAT_EQ(path.Length(), 40);
    // A loop holds one entry more than it has waypoints: the fifth distance is the full length and
    // the fifth point repeats the first, which closes the last side.
    EXPECT_EQ(path.Distances, (std::vector<float>{0, 10, 20, 30, 40}));
    ASSERT_EQ(path.Points.size(), 5u);
    EXPECT_EQ(path.Points[4], path.Points[0]);

    const std::vector<Waypoint> corners = Square(10);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(path.GetRoutePoint(10.0f * k).Position, corners[k].at);
    }
    // All three wrap to 5 on a loop of 40: 45 - 40, -35 + 40 and 405 - 10 * 40.
    for (float d : {45.0f, -35.0f, 405.0f}) {
        SCOPED_TRACE(d);
        const RoutePoint wrapped = path.GetRoutePoint(d);
        const RoutePoint base = path.GetRoutePoint(5);
        ExpectNear(wrapped.Position, base.Position);
        ExpectNear(wrapped.Direction, base.Direction);
    }
    // Half-way up the first side the curve runs along it, and a turn is rounded, not a kink.
    ExpectNear(path.GetRoutePoint(5).Direction, {0, 0, 1}, 0.05f);
    EXPECT_FLOAT_EQ(path.GetRoutePoint(5).Direction.Magnitude(), 1);
    const Vector3 before = path.GetRoutePoint(9.9f).Direction;
    const Vector3 after = path.GetRoutePoint(10.1f).Direction;
    // For unit vectors the dot product is the cosine of the angle between them, so this allows
    // less than 5 degrees of turn across the corner at 10. Straight sides would turn by 90 degrees
    // there and give 0.
    EXPECT_GT(host::Dot(before, after), std::cos(5 * host::Mathf::Deg2Rad));
    EXPECT_EQ(path.GetLastPoint(), path.Waypoints[3].Point.Get());
}

TEST(AIPathTest, OpenRouteStopsAtItsLastWaypoint) {
    test::TestHost t;
    AIPath& path = BuildRoute(t.host, {{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 20}}}, false);
    EXPECT_FLOAT_EQ(path.Length(), 20);
    // An open route gets no closing entry, so its distances and points match its waypoints one to
    // one.
    EXPECT_EQ(path.Distances, (std::vector<float>{0, 10, 20}));
    EXPECT_EQ(path.Points.size(), 3u);

    // The end itself counts as past the route: from 20 on the position stays at the last waypoint
    // and the direction is zero, so a caller must not take a heading from it.
    for (float d : {20.0f, 25.0f, 1e6f}) {
        SCOPED_TRACE(d);
        const RoutePoint end = path.GetRoutePoint(d);
        EXPECT_EQ(end.Position, (Vector3{0, 0, 20}));
        EXPECT_EQ(end.Direction, Vector3{});
    }
    ExpectNear(path.GetRoutePoint(19.95f).Direction, {0, 0, 1});
    ExpectNear(path.GetRoutePoint(0).Direction, {0, 0, 1});
    // On a straight the curve stays on the line; its pace along it is the spline's, not the chord's.
    const Vector3 on = path.GetRoutePoint(7).Position;
    EXPECT_EQ(on.x, 0);
    EXPECT_GT(on.z, 5);
    EXPECT_LT(on.z, 10);
}

TEST(AIPathTest, ZonesAndLimitsAreInterpolatedAndLimitsClamped) {
    test::TestHost t;
    // The numbers after each position are the left zone, the right zone and the speed limit.
    AIPath& path =
        BuildRoute(t.host, {{{0, 0, 0}, 2, 1, 200}, {{0, 0, 10}, 4, 3, -5}, {{0, 0, 20}, 0, 0, 40}}, false);
    EXPECT_EQ(path.Waypoints[0].SpeedLimit, 150) << "bounded by MaxSpeedLimit";
    EXPECT_EQ(path.Waypoints[1].SpeedLimit, 0) << "a negative limit is no speed";
    EXPECT_EQ(path.Waypoints[2].SpeedLimit, 40);

    const RoutePoint half = path.GetRoutePoint(5);
    EXPECT_FLOAT_EQ(half.OvertakeZoneLeft, 3);
    EXPECT_FLOAT_EQ(half.OvertakeZoneRight, 2);
    // Limits are clamped before they are interpolated: (150 + 0) / 2 is 75, where the raw 200 and
    // -5 would give 97.5.
    EXPECT_FLOAT_EQ(half.SpeedLimit, 75);
    EXPECT_FLOAT_EQ(path.GetRoutePoint(15).SpeedLimit, 20);
    EXPECT_FLOAT_EQ(path.GetRoutePoint(10).OvertakeZoneLeft, 4);

    float left = 0, right = 0, limit = 0;
    // A quarter of the way along the first segment: left 2 + 2 / 4, right 1 + 2 / 4, limit 150 * 3
    // / 4.
    const Vector3 at = path.GetRoutePosition(2.5f, left, right, limit);
    EXPECT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(left, 2.5f);
    EXPECT_FLOAT_EQ(right, 1.5f);
    EXPECT_FLOAT_EQ(limit, 112.5f);
}

// Not enough waypoints for a curve: the route registers, has no length, and answers with its one
// waypoint (or the origin) and no direction. A waypoint whose node is gone counts as the origin.
TEST(AIPathTest, RoutesWithoutACurveAnswerWithoutOne) {
    test::TestHost t;
    AIPath& none = BuildRoute(t.host, {});
    AIPath& one = BuildRoute(t.host, {{{3, 0, 4}, 1, 2, 20}});
    for (AIPath* path : {&none, &one}) {
        EXPECT_EQ(path->Length(), 0);
        EXPECT_TRUE(path->Distances.empty());
        EXPECT_EQ(path->GetRoutePoint(12).Direction, Vector3{});
    }
    EXPECT_EQ(none.GetRoutePoint(3).Position, Vector3{});
    EXPECT_EQ(none.GetLastPoint(), nullptr);
    EXPECT_EQ(one.GetRoutePoint(3).Position, (Vector3{3, 0, 4}));
    EXPECT_EQ(one.GetRoutePoint(3).SpeedLimit, 20);
    EXPECT_EQ(AIPath::AIPaths(t.host).size(), 2u);

    Zorvan::WaypointData lost(nullptr, 0, 0, 0);
    EXPECT_EQ(lost.position(), Vector3{});
    EXPECT_EQ(lost.localPosition(), Vector3{});

    // Every waypoint on one spot: a loop of no length still answers, with finite numbers.
    AIPath& dot = BuildRoute(t.host, {{{1, 0, 1}}, {{1, 0, 1}}});
    // With a total length of zero, wrapping the distance or normalising a direction could yield
    // NaN, which compares equal to nothing and would fail both checks.
    const RoutePoint p = dot.GetRoutePoint(7);
    EXPECT_EQ(p.Position, (Vector3{1, 0, 1}));
    EXPECT_EQ(p.Direction, Vector3{});
}

TEST(AIPathTest, RegistryNamesTheFirstRouteOfEachSceneAndBelongsToItsHost) {
    test::TestHost t;
    int built = 0;
    // The source runs again on every load of the scene, so built counts loads, and Main is always
    // registered ahead of Pit.
    t.host.SetSceneSource({"track"}, [&](host::Host& h, std::string_view) {
        ++built;
        BuildRoute(h, Square(10), true, "Main");
        BuildRoute(h, Square(20), true, "Pit");
        return true;
    });
    ASSERT_TRUE(t.host.LoadSceneNow("track"));
    ASSERT_EQ(AIPath::AIPaths(t.host).size(), 2u);
    AIPath* first = AIPath::FirstPath(t.host);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNode().Name(), "Main");
    EXPECT_EQ(AIPath::AIPaths(t.host)[0].Get(), first);
    // Kept across the reload because a Ref reads as empty once its target is destroyed, which a
    // raw pointer could not show.
    const host::Ref<AIPath> firstRoute = first;

    ASSERT_TRUE(t.host.LoadSceneNow("track"));
    EXPECT_EQ(built, 2);
    // Two and not four: the routes built by the second load replaced the entries of the first.
    ASSERT_EQ(AIPath::AIPaths(t.host).size(), 2u) << "the destroyed routes were purged";
    ASSERT_NE(AIPath::FirstPath(t.host), nullptr);
    EXPECT_FALSE(firstRoute) << "the first scene's route is gone";
    EXPECT_EQ(AIPath::FirstPath(t.host)->GetNode().Name(), "Main");
    for (const auto& path : AIPath::AIPaths(t.host))
        EXPECT_TRUE(path);

    // Unloaded without a new route: the default reads none until one registers.
    t.host.SetSceneSource({"empty"}, [](host::Host&, std::string_view) { return true; });
    ASSERT_TRUE(t.host.LoadSceneNow("empty"));
    EXPECT_EQ(AIPath::FirstPath(t.host), nullptr);

    test::TestHost other;
    EXPECT_TRUE(AIPath::AIPaths(other.host).empty()) << "a new host starts with no routes";
    EXPECT_EQ(AIPath::FirstPath(other.host), nullptr);
    // The result of 0 shows that the newer host is the current one, as the list of the first host
    // is not consulted.
    EXPECT_EQ(AIPath::AIPaths().size(), 0u) << "the no-argument form reads the current host";
    for (const auto& path : AIPath::AIPaths(t.host))
        EXPECT_FALSE(path) << "listed until a route purges them";
}

}  // namespace
}  // namespace ai_test
