// A car wearing a built body, dressed for damage, driven into a wall with the real physics.

#include <gtest/gtest.h>

#include <string>

#include "content/BodyDamage.h"
#include "content/CarBody.h"
#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PhysicsWorld.h"
#include "support/CarFixture.h"

namespace {

struct Rig : test::CarFixture {
    Rig() : CarFixture(true) {
        test::CarSpec spec;
        spec.scripted = false;
        spec.position = {0, 0.6f, 0};
        spec.afterController = [](host::Node& root) {
            root.GetComponent<host::BoxCollider>()->SetEnabled(false);  // the body's own hull collides
            root.AddComponent<content::CarBody>();
            root.AddComponent<content::BodyDamage>();
            root.AddComponent<Zorvan::VehicleDamageController>();
        };
        car = BuildCar(spec);
        damage = car.root->GetComponent<Zorvan::VehicleDamageController>();
        Steps(40);
    }
    host::Node* Part(const std::string& name) const { return car.root->Find("BuiltBody/" + name); }
    template <class T>
    T* On(const std::string& name) const {
        host::Node* node = Part(name);
        return node ? node->GetComponent<T>() : nullptr;
    }
    // A wall across +z `gap` metres ahead of the car's leading point; the car let go into it.
    void Hit(float kmh, float gap = 1) {
        float reach = 0;
        for (const Zorvan::DamageMeshData& e : damage->DamageableMeshes)
            for (const host::Vector3& v : e.Verts)
                reach = std::max(reach, e.Transform->TransformPoint(v).z);
        host::Node& wall = t.host.CreateNode("Wall");
        wall.SetPosition({car.root->Position().x, 1, reach + gap + 0.5f});
        wall.AddComponent<host::BoxCollider>()->Size = {12, 2, 1};
        car.rb->SetVelocity({0, 0, kmh / 3.6f});
        car.rb->SetAngularVelocity({});
        Steps(60);
        t.host.Destroy(wall);
        Steps(1);
    }
    // Where a ray along -z at bumper height meets the body's collider, in the car's coordinates.
    float NoseZ() const {
        std::vector<host::RaycastHit> hits;
        const host::Vector3 from = car.root->TransformPoint({0, 0.6f, 6});
        world->RaycastAll(from, -car.root->Forward(), 10, -1, hits);
        for (const host::RaycastHit& hit : hits)
            if (hit.collider && hit.collider->GetNode().Name() == "Collider")
                return car.root->InverseTransformPoint(hit.point).z;
        return 0;
    }
    test::TestCar car;
    Zorvan::VehicleDamageController* damage = nullptr;
};

TEST(BuiltBodyCrashSceneTest, ASideImpactBreaksTheGlassOnThatSideOnly) {
    Rig r;
    r.car.root->SetRotation(host::Quaternion::Euler(0, -90, 0));  // the right side leads along +z
    r.Steps(20);
    r.Hit(70);
    int right = 0;
    for (const char* pane : {"DoorFR/WindowFR", "DoorRR/WindowRR"})
        if (auto* glass = r.On<Zorvan::GlassDO>(pane)) right += glass->IsDead();
    EXPECT_GE(right, 1);
    for (const char* pane : {"DoorFL/WindowFL", "DoorRL/WindowRL", "Glass/Windscreen", "Glass/RearWindow"}) {
        auto* glass = r.On<Zorvan::GlassDO>(pane);
        ASSERT_NE(glass, nullptr) << pane;
        EXPECT_FALSE(glass->IsDead()) << pane;
    }
}

TEST(BuiltBodyCrashSceneTest, AHardHitLoosensTheBonnetOntoItsHingeAndASecondTearsItOff) {
    Rig r;
    auto* bonnet = r.On<Zorvan::DetachableObject>("Bonnet");
    ASSERT_NE(bonnet, nullptr);
    r.Hit(60);
    ASSERT_TRUE(bonnet->IsLoose());
    EXPECT_FALSE(bonnet->IsDetached());
    EXPECT_NE(bonnet->Hinge(), nullptr);
    // It hangs by a hull of a few points of its own, not the dented panel's thousands: building a
    // hull of those stalled the frame a panel came loose in.
    const host::Node* hull = bonnet->GetNode().Find("Hull");
    const auto* collider = hull ? hull->GetComponent<host::MeshCollider>() : nullptr;
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->Enabled());
    ASSERT_NE(collider->SharedMesh(), nullptr);
    EXPECT_LE(collider->SharedMesh()->vertices.size(), 26u);
    for (int i = 0; i < 4 && !bonnet->IsDetached(); ++i)
        r.Hit(90);
    EXPECT_TRUE(bonnet->IsDetached());
    EXPECT_EQ(bonnet->GetNode().Parent(), nullptr);
    EXPECT_NE(bonnet->GetNode().GetComponent<host::RigidBody>(), nullptr);
}

TEST(BuiltBodyCrashSceneTest, TheCollidersSurfaceFollowsTheDent) {
    Rig r;
    r.damage->DeformMultiplier = 1;
    const float before = r.NoseZ();
    ASSERT_GT(before, 1.5f);
    r.Hit(80);
    EXPECT_LT(r.NoseZ(), before - 0.05f);
}

TEST(BuiltBodyCrashSceneTest, AWheelHitHardEnoughDiesAndItsVisualFallsOff) {
    Rig r;
    Zorvan::Wheel* wheel = r.car.wheels[0];
    wheel->Health = 5;
    wheel->InitDamageObject();
    host::Node* view = wheel->WheelView.Get();
    ASSERT_NE(view, nullptr);
    r.Hit(90);
    EXPECT_TRUE(wheel->IsDead());
    EXPECT_FALSE(wheel->Enabled());
    EXPECT_EQ(view->Parent(), nullptr);
    EXPECT_NE(view->GetComponent<host::RigidBody>(), nullptr);
    EXPECT_FALSE(r.car.wheels[2]->IsDead());
}

}  // namespace
