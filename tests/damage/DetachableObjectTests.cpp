// Detachable parts on a car in a real physics world.

#include <gtest/gtest.h>

#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "support/CarFixture.h"

namespace {

// Each test gets a bonnet with a glass lamp beneath it, added to a finished car. `configure` runs
// last, after the defaults are set and while the awake batch is still in scope, so a test can
// override any of them, even the joint list.
struct Rig : test::CarFixture {
    explicit Rig(const std::function<void(Zorvan::DetachableObject&)>& configure = {}) : CarFixture(true) {
        test::CarSpec spec;
        spec.scripted = false;
        spec.afterController = [](host::Node& root) { root.AddComponent<Zorvan::VehicleDamageController>(); };
        car = BuildCar(spec);
        host::Host::AwakeBatch batch(t.host);
        host::Node& node = t.host.CreateNode("Bonnet", car.root);
        node.SetLocalPosition({0, 0.7f, 1.4f});
        auto* box = node.AddComponent<host::BoxCollider>();
        box->Size = {1.4f, 0.05f, 1.0f};
        box->SetEnabled(false);
        host::Node& lamp = t.host.CreateNode("Lamp", &node);
        glass = lamp.AddComponent<Zorvan::GlassDO>();
        part = node.AddComponent<Zorvan::DetachableObject>();
        part->Mass = 10;
        Zorvan::PartJoint hinge;
        // The box is 1 long in z, so an anchor at -0.5 lies on its rear edge. The x axis makes the
        // part swing up and down.
        hinge.hingeAnchor = {0, 0, -0.5f};
        hinge.hingeAxis = {1, 0, 0};
        part->Joints = {hinge};
        if (configure) configure(*part);
    }
    test::TestCar car;
    Zorvan::DetachableObject* part = nullptr;
    Zorvan::GlassDO* glass = nullptr;
};

TEST(DetachableObjectTest, DamageAddsUpOnlyWhileUseLoseHealth) {
    struct Case {
        bool useLoseHealth;
        std::vector<float> hits;
        bool loose;
    };
    // With LooseForce at 1, two hits of 0.4 add up to 0.8 and hold, while three reach 1.2 and
    // loosen. Without UseLoseHealth each hit is judged alone, so 0.4 never suffices, but a single
    // 1 does: the threshold itself counts.
    for (const Case& c : {Case{true, {0.4f, 0.4f}, false}, Case{true, {0.4f, 0.4f, 0.4f}, true},
                          Case{false, {0.4f, 0.4f, 0.4f}, false}, Case{false, {1}, true}}) {
        Rig r([&](Zorvan::DetachableObject& p) {
            p.UseLoseHealth = c.useLoseHealth;
            p.LooseForce = 1;
        });
        r.Steps(2);
        for (float hit : c.hits)
            r.part->SetDamageForce(hit);
        EXPECT_EQ(r.part->IsLoose(), c.loose) << c.useLoseHealth << " " << c.hits.size();
    }
}

TEST(DetachableObjectTest, LooseForceZeroHangsFromTheStartAndBelowZeroNeverLoosens) {
    Rig zero([](Zorvan::DetachableObject& p) { p.LooseForce = 0; });
    zero.Steps(2);
    EXPECT_TRUE(zero.part->IsLoose());
    EXPECT_NE(zero.part->Hinge(), nullptr);
    Rig never([](Zorvan::DetachableObject& p) { p.LooseForce = -1; });
    never.Steps(2);
    never.part->SetDamageForce(1e6f);
    EXPECT_FALSE(never.part->IsLoose());
}

TEST(DetachableObjectTest, ALoosePartTakesItsMassAndBreaksItsChildrenAndWithoutJointsComesOffNextFrame) {
    Rig r([](Zorvan::DetachableObject& p) { p.Joints.clear(); });
    r.Steps(2);
    // The car's mass is read after the first steps and before loosening, so the difference is the
    // part's own 10.
    const float mass = r.car.rb->Mass;
    r.part->SetAsLoose();
    EXPECT_FLOAT_EQ(r.car.rb->Mass, mass - 10);
    EXPECT_FALSE(r.part->IsDetached());
    EXPECT_FALSE(r.glass->IsDead());
    r.Steps(1);
    EXPECT_TRUE(r.glass->IsDead());
    EXPECT_TRUE(r.part->IsDetached());
    EXPECT_EQ(r.part->GetNode().Parent(), nullptr);
    r.Steps(30);
    // Coming off must not subtract the mass a second time, so the total is still only 10 lower
    // long after the detachment.
    EXPECT_FLOAT_EQ(r.car.rb->Mass, mass - 10);
}

TEST(DetachableObjectTest, DrivingFastInThePartsDirectionTearsItOffAfterDetachTime) {
    auto speedy = [](Zorvan::DetachableObject& p) {
        p.Joints[0].UseDetachSpeed = true;
        p.Joints[0].maxDetachSpeed = 20;
        p.Joints[0].DetachTime = 2;
        p.Joints[0].carDirection = 1;
        p.Joints[0].springForceMaxSpeed = 50;
        // An unbreakable hinge leaves the speed rule as the only way for the part to come off.
        p.BreakForce = host::Mathf::Infinity;
    };
    struct Case {
        float speed;  // m/s along the car's heading
        bool detached;
    };
    // 25 exceeds the limit of 20 in the part's direction, -25 exceeds it only in size, and 15
    // stays below it.
    for (const Case& c : {Case{25, true}, Case{-25, false}, Case{15, false}}) {
        Rig r(speedy);
        r.Steps(2);
        r.part->SetAsLoose();
        for (int i = 0; i < 110 && !r.part->IsDetached(); ++i) {
            // Both values are set again before each step, so the simulation cannot slow the car in
            // between. CurrentSpeed carries no sign, so the direction shows only in the body's
            // velocity.
            r.car.car->CurrentSpeed = std::abs(c.speed);
            r.car.rb->SetVelocity(r.car.root->Forward() * c.speed);
            r.Steps(1);
        }
        EXPECT_EQ(r.part->IsDetached(), c.detached) << c.speed;
        if (!c.detached) {
            EXPECT_EQ(r.part->DetachTimer, 0) << c.speed;
        }
    }
}

}  // namespace
