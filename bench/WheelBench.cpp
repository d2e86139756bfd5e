// The wheel step: N four-wheeled 1500 kg cars driving circles on a flat triangle-mesh road (throttle
// up to 10 m/s, a steer sweep), our WheelCollider (13 / 8 sub-steps) against Bullet's own
// btRaycastVehicle doing the same drive in a world of its own, both stepped in the same run.
// Reported: microseconds per car per physics step, whole step (rays, wheels, Bullet) included.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/BulletWorld.h"
#include "host/core/Host.h"
#include "host/mesh/Mesh.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelCollider.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpacing = 60;  // m between cars: each circles on its own
constexpr float kCruise = 10;   // m/s: throttle off above this
constexpr int kLap = 1500;      // steps between returns to the start (the circles drift)
// Both fleets get the same drive: the peer turns this torque into 800 N at its 0.5 m wheel, so two
// driven wheels push a 1500 kg car at about 1.07 m/s² before losses.
constexpr float kTorque = 400;  // N·m per driven (rear) wheel
constexpr float kGroundSize = 800;
constexpr int kGroundCells = 80;
// In chassis space with z forward: front left, front right, rear left, rear right. Both fleets
// rely on this order, steering wheels 0 and 1 and driving wheels 2 and 3.
const std::array<btVector3, 4> kCorners{
    {{-0.8f, -0.2f, 1.3f}, {0.8f, -0.2f, 1.3f}, {-0.8f, -0.2f, -1.3f}, {0.8f, -0.2f, -1.3f}}};

// Places car i on a grid ten wide and centred on the origin: car 37 has column 7 and row 3, so it
// starts at x = 150, z = -90. The height of 0.9 puts the wheel mounts 0.7 m above the road, which
// leaves the peer's 0.5 m wheels a spring length of 0.2 m, close to where the springs carry the
// car.
btVector3 Start(int i) {
    const int side = 10;
    return {(static_cast<float>(i % side) - 4.5f) * kSpacing, 0.9f,
            (static_cast<float>(i / side) - 4.5f) * kSpacing};
}

// Degrees: a right-hand circle of about 40 m radius with a slow sweep on top.
float SteerAt(int car, std::int64_t step) {
    // Swings between 2 and 6 degrees over about 209 steps. The car index shifts the phase, so the
    // cars don't all steer alike, yet car i gets the same angle in both fleets at the same step.
    return 4 + 2 * std::sin(static_cast<float>(step) * 0.03f + static_cast<float>(car));
}

// Appends a flat square at y = 0 as three floats per vertex and three indices per triangle. The
// indices count from vertex 0, so both vectors must come in empty.
void Grid(std::vector<float>& xyz, std::vector<int>& tris) {
    const float cell = kGroundSize / kGroundCells;
    for (int z = 0; z <= kGroundCells; ++z)
        for (int x = 0; x <= kGroundCells; ++x)
            xyz.insert(xyz.end(), {-kGroundSize / 2 + cell * static_cast<float>(x), 0,
                                   -kGroundSize / 2 + cell * static_cast<float>(z)});
    for (int z = 0; z < kGroundCells; ++z)
        for (int x = 0; x < kGroundCells; ++x) {
            // A row holds 81 vertices, one more than its cells, so the first cell has a = 0, b =
            // 1, c = 81 and d = 82. The winding a, c, b gives a normal along +y; swapping two of
            // the indices would turn the road face down.
            const int a = z * (kGroundCells + 1) + x, b = a + 1, c = a + kGroundCells + 1, d = c + 1;
            tris.insert(tris.end(), {a, c, b, b, c, d});  // facing up
        }
}

// Our cars: components on a host with the Bullet world installed.
struct OurCars {
    host::Host host;
    // Must stay below host: members are initialised in order of declaration, and the install needs
    // a constructed host.
    engine::BulletWorld& world = engine::BulletWorld::Install(host);
    struct Car {
        host::RigidBody* body;
        std::array<host::WheelCollider*, 4> wheels;
    };
    std::vector<Car> cars;
    std::int64_t steps = 0;

    explicit OurCars(int n) {
        host.GetLog().SetConsole(false);
        auto mesh = std::make_shared<host::Mesh>("road");
        std::vector<float> xyz;
        std::vector<int> tris;
        Grid(xyz, tris);
        for (std::size_t i = 0; i < xyz.size(); i += 3)
            mesh->vertices.push_back({xyz[i], xyz[i + 1], xyz[i + 2]});
        mesh->triangles = tris;
        // Comes once vertices and triangles are both filled in, and before the collider is given
        // the mesh.
        mesh->MarkChanged();
        host.CreateNode("Road").AddComponent<host::MeshCollider>()->SetSharedMesh(mesh);
        for (int i = 0; i < n; ++i) {
            host::Node& node = host.CreateNode("Car");
            const btVector3 p = Start(i);
            node.SetPosition({p.x(), p.y(), p.z()});
            // Full extents, where the peer's btBoxShape takes half of each: 0.9, 0.3 and 2.1.
            node.AddComponent<host::BoxCollider>()->Size = {1.8f, 0.6f, 4.2f};
            Car car{node.AddComponent<host::RigidBody>(), {}};
            car.body->Mass = 1500;
            // The counterpart of DISABLE_DEACTIVATION in the peer fleet: with zero thresholds a
            // slow car should not drop to sleep and make the step look cheaper.
            car.body->SleepLinearThreshold = car.body->SleepAngularThreshold = 0;
            for (std::size_t w = 0; w < 4; ++w) {
                host::Node& wn = host.CreateNode("Wheel", &node);
                wn.SetLocalPosition({kCorners[w].x(), kCorners[w].y(), kCorners[w].z()});
                car.wheels[w] = wn.AddComponent<host::WheelCollider>();
            }
            car.wheels[0]->ConfigureVehicleSubsteps(40, 13, 8);
            cars.push_back(car);
        }
    }

    // Sets the controls first, so that the world step acts on this step's torque and steering, and
    // advances the step count last. The peer's Step does the same with a counter of its own, which
    // keeps both fleets on one steering schedule as long as they are stepped equally often.
    void Step() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            Car& car = cars[i];
            // Throttle is all or nothing: 400 per rear wheel at 9.9 m/s, none from 10 m/s up.
            const float torque = car.body->Velocity().Magnitude() < kCruise ? kTorque : 0;
            car.wheels[2]->SetMotorTorque(torque);
            car.wheels[3]->SetMotorTorque(torque);
            const float steer = SteerAt(static_cast<int>(i), steps);
            car.wheels[0]->SetSteerAngle(steer);
            car.wheels[1]->SetSteerAngle(steer);
        }
        world.Step(kStep);
        // What drawing the wheels costs (btRaycastVehicle poses its wheels every step).
        host::Vector3 p;
        host::Quaternion q;
        for (Car& car : cars)
            for (auto* w : car.wheels) {
                w->GetWorldPose(p, q);
                benchmark::DoNotOptimize(p);
            }
        ++steps;
    }
    // Puts the chassis back at its start pose and at rest. The step count runs on, so the steering
    // sweep continues where it was instead of starting over.
    void Restart() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            const btVector3 p = Start(static_cast<int>(i));
            host::RigidBody& b = *cars[i].body;
            b.SetPosition({p.x(), p.y(), p.z()});
            b.SetRotation({});
            b.SetVelocity({});
            b.SetAngularVelocity({});
        }
    }
};

// Rays that skip the car's own chassis (the default raycaster would hit it from inside).
class ChassisSkippingRaycaster final : public btVehicleRaycaster {
public:
    // Keeps references only, so the world and the chassis must outlive the raycaster.
    ChassisSkippingRaycaster(btDynamicsWorld& world, const btCollisionObject& chassis)
        : world_(world), chassis_(chassis) {}

    // Finds the nearest hit other than the car's own chassis. A null return tells btRaycastVehicle
    // that the wheel is in the air, and result is filled in only when there is ground.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback final : btCollisionWorld::ClosestRayResultCallback {
            Callback(const btVector3& a, const btVector3& b, const btCollisionObject* skip)
                : ClosestRayResultCallback(a, b), skip_(skip) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                // Rejects the chassis before its shape is tested, then leaves the usual group and
                // mask filtering to the base class.
                return proxy->m_clientObject != skip_ && ClosestRayResultCallback::needsCollision(proxy);
            }
            const btCollisionObject* skip_;
        } cb(from, to, &chassis_);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        // Only a rigid body that responds to contact counts as ground. If the nearest hit is
        // anything else the wheel gets no contact, and nothing behind it is tried.
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject& chassis_;
};

// The same cars straight on Bullet: btRaycastVehicle, tuned to the same springs.
struct BulletCars {
    // Order of declaration matters here: the world holds pointers to the four objects above it, so
    // they must be built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // The triangle array reads these two vectors in place, so they must live as long as the road
    // shape and must not grow once it is built.
    std::vector<float> xyz;
    std::vector<int> tris;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btBvhTriangleMeshShape> roadShape;
    std::unique_ptr<btRigidBody> road;
    btBoxShape box{btVector3(0.9f, 0.3f, 2.1f)};
    struct Car {
        // The vehicle points to the raycaster and the body, and the raycaster refers to the body.
        // Members are destroyed in reverse order, so the body goes last.
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<ChassisSkippingRaycaster> raycaster;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };
    std::vector<Car> cars;
    std::int64_t steps = 0;

    explicit BulletCars(int n) {
        config.setPlaneConvexMultipointIterations();
        config.setConvexConvexMultipointIterations();
        world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
        world.setGravity(btVector3(0, -9.81f, 0));
        Grid(xyz, tris);
        // Passes 12,800 triangles and 6,561 vertices, each with a stride of 12 bytes. Bullet takes
        // the vertices as btScalar, so this needs a build where that is float.
        meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(tris.size() / 3), tris.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(xyz.size() / 3), xyz.data(), static_cast<int>(3 * sizeof(float)));
        roadShape = std::make_unique<btBvhTriangleMeshShape>(meshData.get(), true);
        // Zero mass makes the road a static body.
        road = std::make_unique<btRigidBody>(0, nullptr, roadShape.get());
        world.addRigidBody(road.get());

        btRaycastVehicle::btVehicleTuning tuning;
        // btRaycastVehicle multiplies the spring force by the chassis mass, so the rates are
        // divided by it: 35000 / 1500 is about 23.3. Each wheel carries about 3,679 N at rest,
        // which compresses its spring by roughly 0.105 m.
        tuning.m_suspensionStiffness = 35000.0f / 1500;  // per kg of chassis
        tuning.m_suspensionDamping = 4500.0f / 1500;
        tuning.m_suspensionCompression = 4500.0f / 1500;
        tuning.m_maxSuspensionTravelCm = 30;
        tuning.m_frictionSlip = 1;
        tuning.m_maxSuspensionForce = 20000;
        btVector3 inertia;
        box.calculateLocalInertia(1500, inertia);
        for (int i = 0; i < n; ++i) {
            Car car;
            car.body = std::make_unique<btRigidBody>(1500, nullptr, &box, inertia);
            // Set before the body joins the world, because the world works out its broadphase box
            // from this transform on adding it.
            car.body->setWorldTransform(btTransform(btQuaternion::getIdentity(), Start(i)));
            car.body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(car.body.get());
            car.raycaster = std::make_unique<ChassisSkippingRaycaster>(world, *car.body);
            car.vehicle = std::make_unique<btRaycastVehicle>(tuning, car.body.get(), car.raycaster.get());
            car.vehicle->setCoordinateSystem(0, 1, 2);
            for (std::size_t w = 0; w < 4; ++w) {
                // The wheel hangs along -y with a rest length of 0.3 m and a radius of 0.5 m. Up
                // crossed with the axle (-1, 0, 0) gives +z, the forward axis chosen above.
                btWheelInfo& info = car.vehicle->addWheel(kCorners[w], btVector3(0, -1, 0),
                                                          btVector3(-1, 0, 0), 0.3f, 0.5f, tuning, w < 2);
                info.m_rollInfluence = 0.1f;
            }
            // As an action the vehicle is updated inside stepSimulation, so the peer's timed step
            // includes its rays and wheels.
            world.addAction(car.vehicle.get());
            // Moving the car moves only the owning pointers. The objects stay where they are, so
            // the addresses held by the world and the vehicle remain valid when the vector grows.
            cars.push_back(std::move(car));
        }
    }
    // The cars and the road are destroyed before the world, whose own destructor still walks the
    // objects it holds, so everything is taken out first.
    ~BulletCars() {
        for (Car& car : cars) {
            world.removeAction(car.vehicle.get());
            world.removeRigidBody(car.body.get());
        }
        world.removeRigidBody(road.get());
    }

    void Step() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            btRaycastVehicle& v = *cars[i].vehicle;
            const float force = cars[i].body->getLinearVelocity().length() < kCruise ? kTorque / 0.5f : 0;
            v.applyEngineForce(force, 2);
            v.applyEngineForce(force, 3);
            const float steer = SteerAt(static_cast<int>(i), steps) * SIMD_RADS_PER_DEG;
            v.setSteeringValue(steer, 0);
            v.setSteeringValue(steer, 1);
        }
        // A time step equal to the fixed step, with one sub-step allowed, runs exactly one
        // simulation step per call.
        world.stepSimulation(kStep, 1, kStep);
        ++steps;
    }
    void Restart() {
        for (std::size_t i = 0; i < cars.size(); ++i) {
            btRigidBody& b = *cars[i].body;
            b.setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), Start(static_cast<int>(i))));
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
        }
    }
};

template <class F>
double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both fleets driving, stepped alternately; the timed figure is ours.
void BM_WheelCarsDriving(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    OurCars ours(n);
    BulletCars peer(n);
    for (int i = 0; i < 100; ++i) {  // settle and get going
        ours.Step();
        peer.Step();
    }
    double ourTime = 0, peerTime = 0, speed = 0, peerSpeed = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        // The warm-up leaves the count at 100, so the first return comes after 1,400 timed steps.
        // Both fleets return together, outside the timed calls.
        if (ours.steps % kLap == 0) {
            ours.Restart();
            peer.Restart();
        }
        const double t = Seconds([&] { ours.Step(); });
        peerTime += Seconds([&] { peer.Step(); });
        ourTime += t;
        ++steps;
        // Only our step is reported as iteration time; the peer's step, the restarts and the speed
        // sampling stay out of it.
        state.SetIterationTime(t);
        speed += ours.cars[0].body->Velocity().Magnitude();
        peerSpeed += peer.cars[0].body->getLinearVelocity().length();
    }
    // Turns total seconds into microseconds per car and step: 0.5 s over 1,000 steps of 100 cars
    // is 5.
    const double perCar = 1e6 / static_cast<double>(steps) / n;
    state.counters["us_per_car"] = ourTime * perCar;
    state.counters["raycast_vehicle_us_per_car"] = peerTime * perCar;
    // Below 1 our wheels are the cheaper ones.
    state.counters["vs_raycast_vehicle"] = peerTime > 0 ? ourTime / peerTime : 0;
    // Both fleets must really be driving for the figures to mean anything.
    state.counters["mean_speed"] = speed / static_cast<double>(steps);
    state.counters["raycast_vehicle_mean_speed"] = peerSpeed / static_cast<double>(steps);
}
// The argument is the number of cars; 100 fills the ten by ten start grid.
BENCHMARK(BM_WheelCarsDriving)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
