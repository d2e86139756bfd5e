#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "CircuitRaceScene.h"
#include "IdealDriver.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsWorld.h"
#include "race/RaceTracker.h"
#include "vehicle/CarController.h"

namespace race_test {
namespace {

// The second, flying lap of a driver that starts just behind the line (its progress starts a
// lap's length less 10 m, so the first lap runs from the line at a standing start), s; 0 if it
// did not get round.
template <class Driver>
float FlyingLap(Circuit& c, const Driver& driver, const std::function<void()>& each = {}) {
    const float length = c.track->Length();
    const float dt = c.Host().GetTime().FixedDeltaTime();
    float lapStart = -1;
    for (int step = 1; step < static_cast<int>(600 / dt); ++step) {
        c.Step();
        if (each) each();
        const float p = driver.ProgressDistance();
        if (lapStart < 0 && p >= 2 * length) lapStart = step * dt;
        if (lapStart >= 0 && p >= 3 * length) return step * dt - lapStart;
    }
    return 0;
}

// The circuit's plan as shipped: 3-4 km, with a long straight, fast and slow bends and a hairpin.
TEST(CircuitScene, ShippedCircuitHasItsParts) {
    Circuit c;
    ASSERT_NE(c.route, nullptr);
    EXPECT_GT(c.track->Length(), 3000);
    EXPECT_LT(c.track->Length(), 4000);
    float longest = 0, run = 0, tightest = 1e9f, fastest = 0;
    const auto& line = c.track->Line();
    for (std::size_t k = 0; k < 2 * line.size(); ++k) {  // twice round: the start line splits a straight
        const content::TrackSample& s = line[k % line.size()];
        run = s.curvature == 0 ? run + 2 : 0;
        longest = std::max(longest, run);
        if (s.curvature != 0) {
            tightest = std::min(tightest, 1 / std::abs(s.curvature));
            fastest = std::max(fastest, 1 / std::abs(s.curvature));
        }
    }
    EXPECT_GT(longest, 750);
    EXPECT_LE(tightest, 25);
    EXPECT_GE(fastest, 150);
    EXPECT_EQ(Zorvan::AIPath::FirstPath(c.Host()), c.route) << "the circuit's route is the default one";
}

// The road leans into the tight bends, its outer edge higher by the camber over its width, and
// is level on the straights; the run-off starts at the road's edge, with no step onto it.
TEST(CircuitScene, TightBendsAreCamberedAndTheStraightsLevel) {
    Circuit c;
    host::PhysicsWorld* world = c.Host().Service<host::PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    const auto& line = c.track->Line();
    const float half = c.track->RoadWidth / 2;
    auto height = [&](std::size_t i, float lateral) {
        host::RaycastHit hit;
        const host::Vector3 top = line[i].position + line[i].right * lateral + host::Vector3{0, 5, 0};
        EXPECT_TRUE(world->Raycast(top, host::Vector3{0, -1, 0}, 10, host::PhysicsWorld::AllLayers, hit));
        return hit.point.y;
    };
    std::size_t tightest = 0, straight = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (std::abs(line[i].curvature) > std::abs(line[tightest].curvature)) tightest = i;
        if (line[i].distance < 200) straight = i;  // the main straight runs on past the line
    }
    ASSERT_GT(c.track->Camber, 0);
    // Right (+) or left bend: its outside is the other side.
    const float out = line[tightest].curvature > 0 ? -1.0f : 1.0f;
    const float rise = height(tightest, out * (half - 0.5f)) - height(tightest, -out * (half - 0.5f));
    EXPECT_NEAR(rise, c.track->Camber * (2 * half - 1), 0.02f);
    EXPECT_NEAR(height(tightest, out * (half + 0.1f)), height(tightest, out * (half - 0.1f)), 0.02f)
        << "no step from the road onto the run-off";
    EXPECT_NEAR(height(straight, half - 0.5f), height(straight, -(half - 0.5f)), 0.005f);
}

// One hard sedan alone: at the entry of every tight bend it is already down to that bend's grip
// speed (the route's limit there stands above it, for the throttle that holds the car in the
// bend), and its flying lap is within 10 % of the hand-tuned reference driver's in the same car
// (flat out to 0.85 g in the bends, braking at 7 m/s²).
TEST(CircuitScene, AICarSlowsBeforeTheBendsAndLapsNearTheReference) {
    float ideal = 0;
    {
        Circuit c;
        const Zorvan::RoutePoint p = c.route->GetRoutePoint(-10);
        host::Node* node = host::Instantiate(c.Host(), "sedan", p.Position + host::Vector3{0, 0.3f, 0},
                                             host::Quaternion::LookRotation(p.Direction));
        IdealDriver* driver = nullptr;
        {
            host::Host::AwakeBatch batch(c.Host());
            driver = node->AddComponent<IdealDriver>();
            driver->AIConfigAsset.SetKey("ai/hard");
        }
        driver->Plan(*c.track, 0.85f, 7);
        ideal = FlyingLap(c, *driver);
    }
    Circuit c;
    Zorvan::RaceAIControl& ai = c.AddCar(-10);
    const float length = c.track->Length();
    const auto& line = c.track->Line();
    const auto& grip = c.track->GripSpeeds();
    float worst = 0;
    std::size_t next = 0;
    const float lap = FlyingLap(c, ai, [&] {
        // Each bend entry passed in the flying lap: the speed against the bend's grip speed.
        const float p = ai.ProgressDistance() - 2 * length;
        while (p >= 0 && next < line.size() && line[next].distance <= p) {
            const std::size_t prev = (next + line.size() - 1) % line.size();
            if (line[next].curvature != 0 && line[prev].curvature == 0 &&
                1 / std::abs(line[next].curvature) < 80)
                worst = std::max(worst, ai.Car->CurrentSpeed / grip[next]);
            ++next;
        }
    });
    std::printf(
        "AI flying lap %.2f s, reference %.2f s (%+.1f %%), worst speed at a bend entry %.2f of its grip "
        "speed\n",
        lap, ideal, 100 * (lap / ideal - 1), worst);
    ASSERT_GT(ideal, 0);
    ASSERT_GT(lap, 0);
    EXPECT_GT(worst, 0.3f) << "the bends were measured";
    EXPECT_LE(worst, 1.0f);
    EXPECT_LT(lap, ideal * 1.1f);
}

// A barrier section across the road 1 m ahead of a car: it drives into it, waits its stuck time
// pinned there, then backs out, with the throttle it had, for its reverse time. (Placed after
// the first BetweenReverceTimeForReset seconds of the game, in which a stuck car is reset.)
TEST(CircuitScene, CarStuckAgainstABarrierBacksOut) {
    Circuit c;
    const float dt = c.Host().GetTime().FixedDeltaTime();
    c.Step(static_cast<int>(6.5f / dt));
    const Zorvan::RoutePoint at = c.route->GetRoutePoint(500);
    host::Node& wall = c.Host().CreateNode("Barrier");
    wall.SetPosition(at.Position + at.Direction * 4.5f + host::Vector3{0, 0.6f, 0});
    wall.SetRotation(host::Quaternion::LookRotation(at.Direction));
    wall.AddComponent<host::BoxCollider>()->Size = {c.track->RoadWidth, 1.2f, 0.6f};
    Zorvan::RaceAIControl& ai = c.AddCar(500, 0, 0, "sedan", "ai/medium");
    const float placedAt = c.Host().GetTime().Now();
    float pinnedAt = -1, reversedAt = -1;
    float gapPinned = 0;
    auto gap = [&] { return host::Dot(wall.Position() - ai.GetNode().Position(), at.Direction); };
    for (int step = 0; step < static_cast<int>(10 / dt) && reversedAt < 0; ++step) {
        c.Step();
        const float now = c.Host().GetTime().Now();
        if (pinnedAt < 0 && gap() < 3.5f && ai.Car->CurrentSpeed < 1) {
            pinnedAt = now;
            gapPinned = gap();
        }
        if (ai.Reverse) reversedAt = now;
    }
    ASSERT_GT(pinnedAt, 0) << "it drove into the barrier";
    ASSERT_GT(reversedAt, 0);
    // Pinned within a second of setting off, it waits out its stuck time and no more.
    EXPECT_LT(pinnedAt - placedAt, 1.5f);
    EXPECT_NEAR(reversedAt - pinnedAt, ai.ReverceWaitTime(), 0.1f);
    c.Step(static_cast<int>(ai.ReverceTime() / dt) - 5);
    EXPECT_TRUE(ai.Reverse);
    EXPECT_GT(gap(), gapPinned + 2) << "backed away from it";
}

// Pushed into the gravel outside the hairpin, and turned round on the straight: both rejoin and
// carry on round the lap.
TEST(CircuitScene, CarsInTheGravelOrTurnedRoundRejoin) {
    Circuit c;
    struct Case {
        float d, side, yaw;
    };
    std::vector<Zorvan::RaceAIControl*> cars;
    std::vector<float> starts;
    for (const Case k : {Case{1000, 0, 180}, Case{1650, -12, 70}, Case{2300, 13, -100}}) {
        cars.push_back(&c.AddCar(k.d, k.side, k.yaw));
        starts.push_back(k.d);
    }
    c.Step(static_cast<int>(40 / c.Host().GetTime().FixedDeltaTime()));
    for (std::size_t k = 0; k < cars.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(cars[k]->ProgressDistance(), starts[k] + 400);
        const host::Vector3 at = cars[k]->GetNode().Position();
        EXPECT_LT(host::Distance(at, cars[k]->ProgressPoint().Position), c.track->RoadWidth / 2 + 1)
            << "on the road";
    }
}

// A built body's origin lies between its axles, not halfway along it: the front rays still
// start at its nose and the rear side rays at its tail.
TEST(CircuitScene, ObstacleRaysStartAtTheEndsOfTheShippedBodies) {
    Circuit c;
    float d = 50;
    for (const char* car : {"sedan", "hatch"}) {
        Zorvan::RaceAIControl& driver = c.AddCar(d += 20, 0, 0, car);
        c.Step();
        host::Bounds hull;
        for (const host::Collider* collider : driver.GetNode().GetComponentsInChildren<host::Collider>())
            if (collider->LocalBounds().Size().z > hull.Size().z) hull = collider->LocalBounds();
        const float nose = hull.center.z + hull.extents.z, tail = hull.center.z - hull.extents.z;
        for (const host::Vector3& p : driver.MainHitPoints) {
            EXPECT_GE(p.z, nose) << car;
            EXPECT_LT(p.z, nose + 0.1f) << car;
        }
        for (const host::Vector3& p : driver.AdditionalHitPoints) {
            EXPECT_LE(p.z, tail) << car;
            EXPECT_GT(p.z, tail - 0.1f) << car;
        }
    }
}

// A hard sedan starts 40 m behind an easy hatch on the main straight: it follows it round the
// bends, passes where the route gives room within two laps, and they never touch.
TEST(CircuitScene, FasterCarOvertakesASlowerOneWithoutContact) {
    Circuit c;
    Zorvan::RaceAIControl& slow = c.AddCar(400, 0, 0, "hatch", "ai/easy");
    Zorvan::RaceAIControl& fast = c.AddCar(360, 0, 0, "sedan", "ai/hard");
    const float length = c.track->Length();
    const float dt = c.Host().GetTime().FixedDeltaTime();
    int steps = 0;
    float passedIn = -1;  // m of overtaking room where the sedan's progress went past the hatch's
    while (fast.ProgressDistance() < slow.ProgressDistance() + 30 &&
           slow.ProgressDistance() < 400 + 2 * length && steps < static_cast<int>(600 / dt)) {
        c.Step();
        ++steps;
        if (passedIn < 0 && fast.ProgressDistance() > slow.ProgressDistance())
            passedIn =
                std::min(fast.ProgressPoint().OvertakeZoneLeft, fast.ProgressPoint().OvertakeZoneRight);
    }
    EXPECT_GT(fast.ProgressDistance(), slow.ProgressDistance() + 30);
    EXPECT_LT(slow.ProgressDistance(), 400 + 2 * length);
    EXPECT_GT(passedIn, 1) << "passed where the route gives room";
    const Zorvan::RaceTracker* race = Zorvan::RaceTracker::Instance(c.Host());
    ASSERT_NE(race, nullptr);
    for (const Zorvan::RaceEntry& e : race->Entries())
        EXPECT_EQ(e.collisions, 0) << e.name;
}

}  // namespace
}  // namespace race_test
