// Costs of the physics service, each against plain Bullet doing the same work in the same run:
// 100 boxes dropped on the ground and settling, the same boxes resting awake, and ray casts.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "host/core/Host.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PlaneCollider.h"
#include "host/physics/RigidBody.h"
#include "host/physics/TerrainCollider.h"

namespace {

// Both worlds advance by this much per step, so the 150 steps of the settling run are 3 s of
// simulated time and the 200 warm-up steps of the resting run are 4 s.
constexpr float kStep = 0.02f;

// Lays the boxes out in ten columns and ten rows 1.2 apart, with start heights that differ so that
// they do not all land in the same step. Box 47 gets x = 7 * 1.2 = 8.4, y = 0.6 + 4 * 0.15 + 2 *
// 0.4 = 2.0 and z = 4 * 1.2 = 4.8. Both scenes take their positions from here, which keeps them
// comparable.
btVector3 BoxPosition(int i) {
    return {static_cast<float>(i % 10) * 1.2f,
            0.6f + static_cast<float>(i / 10) * 0.15f + static_cast<float>(i % 3) * 0.4f,
            static_cast<float>((i / 10) % 10) * 1.2f};
}

// 100 boxes over a plane, built through the game's components.
struct OurScene {
    host::Host host;
    // Initialised from host, so host has to stay declared above it.
    engine::BulletWorld& world = engine::BulletWorld::Install(host);
    explicit OurScene(bool awake) {
        host.GetLog().SetConsole(false);
        host.CreateNode("Ground").AddComponent<host::PlaneCollider>();
        for (int i = 0; i < 100; ++i) {
            host::Node& n = host.CreateNode("Box");
            const btVector3 p = BoxPosition(i);
            n.SetPosition({p.x(), p.y(), p.z()});
            n.AddComponent<host::BoxCollider>();
            auto* rb = n.AddComponent<host::RigidBody>();
            if (awake) rb->SleepLinearThreshold = rb->SleepAngularThreshold = 0;
        }
    }
    void Step() { world.Step(kStep); }
};

// The same scene straight on Bullet, configured like our world.
struct RawScene {
    // The order of these members matters: the world keeps pointers to the four objects above it,
    // and members are destroyed in reverse, so the world goes before what it points at.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    explicit RawScene(bool awake) {
        config.setPlaneConvexMultipointIterations();
        config.setConvexConvexMultipointIterations();
        // Gives each contact a second friction direction, which is extra solver work; without it
        // the raw side would do less than it is compared for.
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        world.setGravity(btVector3(0, -9.81f, 0));
        // Mass 0 makes the plane a static body in Bullet.
        bodies.push_back(std::make_unique<btRigidBody>(0, nullptr, &plane));
        world.addRigidBody(bodies.back().get());
        btVector3 inertia;
        box.calculateLocalInertia(1, inertia);
        for (int i = 0; i < 100; ++i) {
            auto body = std::make_unique<btRigidBody>(1, nullptr, &box, inertia);
            // There is no motion state to supply a start pose, so it is set directly, and before
            // addRigidBody, which places the body in the broadphase by its current transform.
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), BoxPosition(i)));
            // Bullet counts a body as ready to sleep only while its speeds are below these
            // thresholds. No speed is below 0, so the awake scene never goes to sleep.
            body->setSleepingThresholds(awake ? 0 : 0.1f, awake ? 0 : 0.1f);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
    }
    ~RawScene() {
        // The world holds plain pointers while the vector owns the bodies, and the vector is
        // destroyed before the world. Taking the bodies out first keeps the world from reaching
        // freed ones.
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    // With the fixed step equal to the time passed in and at most one substep, each call does
    // exactly one step, without interpolation remainders.
    void Step() { world.stepSimulation(kStep, 1, kStep); }
};

template <class F>
double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Turns total seconds into microseconds per step. With 0.03 s against 0.02 s over 150 steps it
// shows 200, about 133 and a ratio of 1.5; above 1 means our world is slower.
void Report(benchmark::State& state, double ours, double raw, std::int64_t steps) {
    state.counters["us_per_step"] = ours / static_cast<double>(steps) * 1e6;
    state.counters["raw_us_per_step"] = raw / static_cast<double>(steps) * 1e6;
    state.counters["vs_raw_bullet"] = raw > 0 ? ours / raw : 0;
}

// The first three seconds after the drop: every box moving, landing, touching its neighbours.
void BM_HundredBoxesSettle(benchmark::State& state) {
    double ours = 0, raw = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        // A drop can be measured only once per scene, so both are built anew in each iteration,
        // outside the timed calls.
        OurScene a(false);
        RawScene b(false);
        const double t = Seconds([&] {
            for (int i = 0; i < 150; ++i)
                a.Step();
        });
        raw += Seconds([&] {
            for (int i = 0; i < 150; ++i)
                b.Step();
        });
        ours += t;
        steps += 150;
        // Only our time becomes the benchmark's own figure; the raw time shows up in the counters
        // alone.
        state.SetIterationTime(t);
    }
    Report(state, ours, raw, steps);
}
BENCHMARK(BM_HundredBoxesSettle)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resting but kept awake: contacts reported (Stay) every step, the steady state.
void BM_HundredBoxesResting(benchmark::State& state) {
    OurScene a(true);
    RawScene b(true);
    for (int i = 0; i < 200; ++i) {
        a.Step();
        b.Step();
    }
    double ours = 0, raw = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        const double t = Seconds([&] { a.Step(); });
        raw += Seconds([&] { b.Step(); });
        ours += t;
        ++steps;
        state.SetIterationTime(t);
    }
    Report(state, ours, raw, steps);
}
BENCHMARK(BM_HundredBoxesResting)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Downward rays onto a 129 × 129 terrain, as wheels cast them.
void BM_RaycastTerrain(benchmark::State& state) {
    host::Host h;
    h.GetLog().SetConsole(false);
    auto& world = engine::BulletWorld::Install(h);
    std::vector<float> heights(129 * 129);
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = static_cast<float>((i * 7919) % 101) / 100.0f;
    h.CreateNode("Terrain").AddComponent<host::TerrainCollider>()->SetHeights(129, {256, 5, 256}, heights);
    world.Step(kStep);
    host::RaycastHit hit;
    std::int64_t n = 0;
    for (auto _ : state) {
        // Both coordinates stay within 3 to 252. The factor 37 shares no divisor with 250, so z
        // visits all 250 values in scattered order before the pattern repeats: ray 10 falls at x =
        // 13, z = 123.
        const float x = static_cast<float>(n % 250) + 3, z = static_cast<float>((n * 37) % 250) + 3;
        benchmark::DoNotOptimize(world.Raycast({x, 10, z}, {0, -1, 0}, 20, ~0, hit));
        ++n;
    }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_RaycastTerrain);

}  // namespace
