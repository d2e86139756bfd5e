/*
 * Steps two busy physics scenes until they have settled, then checks that fifty more steps make no
 * counted allocation. Both tests keep the same order: build the scene, run 100 steps so that
 * reused buffers reach their working size, and only then open the scope that counts. Contact
 * handlers, the pre-step callback and the drive commands run inside that scope too, so they must
 * not allocate either. The checks after the scope show that the scene really did the work being
 * measured.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicsScene.h"
#include "host/physics/HingeJoint.h"
#include "host/wheels/WheelCollider.h"
#include "support/CountedAllocations.h"

namespace physics_test {
namespace {

using host::Vector3;

// Counts reports without storing them.
class ReportCounter final : public host::Component {
public:
    using host::Component::Component;
    int reports = 0;
    void OnCollisionEnter(const host::Collision&) override { ++reports; }
    void OnCollisionStay(const host::Collision& c) override {
        // Adds one for a stay with at least one contact, however many there are, and nothing for
        // an empty one.
        reports += static_cast<int>(c.ContactCount() > 0);
    }
    void OnTriggerEnter(host::Collider&) override { ++reports; }
};

TEST(SteadyStepScene, StepsOfABusySceneDoNotAllocate) {
    PhysicsScene s;
    s.Ground().GetNode().AddComponent<ReportCounter>();
    std::vector<host::RigidBody*> bodies;
    for (int i = 0; i < 20; ++i) {
        // Five columns 1.5 apart and four layers with a 0.01 gap between them: box 7 is column 2,
        // layer 1, so x = 3 and y = 1.51.
        host::Node& box =
            s.Box("Box", {static_cast<float>(i % 5) * 1.5f, 0.5f + static_cast<float>(i / 5) * 1.01f, 0},
                  {1, 1, 1}, 1);
        box.AddComponent<ReportCounter>();
        auto* rb = box.GetComponent<host::RigidBody>();
        rb->SleepLinearThreshold = rb->SleepAngularThreshold = 0;  // stays awake: contacts every step
        bodies.push_back(rb);
    }
    host::Node& zone = s.Box("Zone", {0, 1, 0}, {3, 3, 3}, 0);
    zone.GetComponent<host::BoxCollider>()->IsTrigger = true;
    host::Node& door = s.Box("Door", {10, 2, 0}, {1, 2, 0.1f}, 5);
    door.AddComponent<host::HingeJoint>()->Axis = {0, 1, 0};
    std::vector<host::RaycastHit> hits;
    // The list lives outside the callback so that its storage is reused; 16 places are more than
    // the five boxes of the bottom row need.
    hits.reserve(16);
    int cast = 0;
    host::Subscription sub = s.world.AddPreStep([&](float) {
        host::RaycastHit hit;
        cast += s.world.Raycast({0, 10, 0}, {0, -1, 0}, 20, ~0, hit);
        cast += s.world.RaycastAll({-5, 0.5f, 0}, {1, 0, 0}, 20, ~0, hits);
        // A push through the centre of mass adds no spin. Repeated before every step, it keeps
        // this bottom box from settling.
        bodies[3]->AddForceAtPosition({0, 0, 0.5f}, bodies[3]->WorldCenterOfMass(), host::ForceMode::Impulse);
    });
    s.Steps(100);  // settle, fill every buffer
    {
        test::CountedAllocations counted;
        for (int i = 0; i < 50; ++i)
            s.world.Step(0.02f);
        EXPECT_EQ(counted.Count(), 0);
    }
    // Without casts and reports, a count of zero would prove nothing.
    EXPECT_GT(cast, 0);
    EXPECT_GT(s.Host().FindComponent<ReportCounter>()->reports, 0);
}

// Cars on wheels, solved together: a dozen (a batch of eight and one of three) driving over a
// mesh road, and one on a moving platform, which puts it on its own.
TEST(SteadyStepScene, DrivingCarsDoNotAllocate) {
    PhysicsScene s;
    s.Node("Road").AddComponent<host::MeshCollider>()->SetSharedMesh(FlatGrid(400, 80));
    auto* deck = s.Box("Deck", {0, 0.25f, 30}, {6, 0.5f, 30}, 2000).GetComponent<host::RigidBody>();
    // Kinematic, so the car's weight cannot press it down and only MovePosition moves it.
    deck->IsKinematic = true;
    std::vector<host::WheelCollider*> wheels;
    for (int i = 0; i < 12; ++i) {
        // Car 0 starts 0.5 m higher because the deck's top is at y = 0.5. The others stand 10 m
        // apart on the road, from x = -50 to x = 50.
        const Vector3 at =
            i == 0 ? Vector3{0, 1.4f, 30} : Vector3{-60.0f + 10.0f * static_cast<float>(i), 0.9f, -20};
        host::Node& car = s.Box("Car", at, {1.8f, 0.6f, 4.2f}, 1500);
        for (int w = 0; w < 4; ++w) {
            host::Node& n = s.Node("Wheel", {}, &car);
            // Wheels 0 and 1 are the front pair, 2 and 3 the rear; drive relies on this order when
            // it takes i % 4.
            n.SetLocalPosition({w % 2 ? 0.8f : -0.8f, -0.2f, w < 2 ? 1.3f : -1.3f});
            wheels.push_back(n.AddComponent<host::WheelCollider>());
        }
    }
    auto drive = [&](int step) {
        deck->MovePosition({0, 0.25f, 30 + 0.01f * static_cast<float>(step)});
        for (std::size_t i = 0; i < wheels.size(); ++i) {
            wheels[i]->SetMotorTorque(i % 4 >= 2 ? 300.0f : 0.0f);
            wheels[i]->SetSteerAngle(i % 4 < 2 ? 10 * std::sin(0.05f * static_cast<float>(step)) : 0.0f);
            // Brakes for the first 5 steps of every 50, so both the braked and the rolling case
            // are covered.
            wheels[i]->SetBrakeTorque(step % 50 < 5 ? 1000.0f : 0.0f);
        }
    };
    for (int i = 0; i < 100; ++i) {  // settle, fill every buffer
        drive(i);
        s.world.Step(0.02f);
    }
    {
        test::CountedAllocations counted;
        for (int i = 0; i < 50; ++i) {
            drive(i);
            s.world.Step(0.02f);
        }
        EXPECT_EQ(counted.Count(), 0);
    }
    for (auto* w : wheels)
        EXPECT_TRUE(w->IsGrounded());
}

}  // namespace
}  // namespace physics_test
