// The damage controller, glass and detachable parts on a small car, contacts handed in by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "damage/DetachableObject.h"
#include "damage/GlassDO.h"
#include "damage/VehicleDamageController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/mesh/MeshFilter.h"
#include "host/physics/Collision.h"
#include "host/render/MeshRenderer.h"
#include "support/CarFixture.h"

namespace {

using Zorvan::DamageData;

// A car with a damage controller, two panes and a bumper, to which tests pass hits directly
// instead of driving into things. Noise is off so that a vertex moves by an amount that can be
// calculated.
struct Rig : test::CarFixture {
    Rig() : CarFixture(false) {
        test::CarSpec spec;
        spec.afterController = [this](host::Node& root) {
            damage = root.AddComponent<Zorvan::VehicleDamageController>();
            damage->UseNoise = false;
        };
        car = BuildCar(spec);
        // A pane at the front left and one at the front right.
        for (float x : {-0.6f, 0.6f}) {
            host::Node& pane = t.host.CreateNode(x < 0 ? "PaneL" : "PaneR", car.root);
            pane.SetLocalPosition({x, 0.6f, 1.5f});
            pane.AddComponent<host::MeshFilter>()->SetSharedMesh(test::BoxMesh({}, {0.3f, 0.3f, 0.02f}));
            pane.AddComponent<host::MeshRenderer>();
            glass.push_back(pane.AddComponent<Zorvan::GlassDO>());
        }
        host::Node& bumper = t.host.CreateNode("Bumper", car.root);
        bumper.SetLocalPosition({0, 0.3f, 2});
        panel = bumper.AddComponent<Zorvan::DetachableObject>();
        panel->LooseForce = -1;  // counts calls without coming loose
        // These steps let the components start. Tests read DamageableMeshes straight after
        // construction and rely on it being filled by then.
        Steps(2);
    }
    // A head-on hit at the nose: force straight back along the normal.
    DamageData Nose(float strength, float x = 0) const {
        // Only the point is taken from car space to world space. Force and normal are given along
        // the world's z axis, so the hit is head-on only while the car faces +z.
        return {car.root->TransformPoint({x, 0.4f, 2}), {0, 0, -strength}, {0, 0, -1}, 1};
    }
    test::TestCar car;
    Zorvan::VehicleDamageController* damage = nullptr;
    std::vector<Zorvan::GlassDO*> glass;
    Zorvan::DetachableObject* panel = nullptr;
};

TEST(VehicleDamageControllerTest, AVertexAtTheContactMovesByTheForceTimesDepthAndTheFarSideStays) {
    Rig r;
    Zorvan::DamageMeshData& body = r.damage->DamageableMeshes.front();
    ASSERT_EQ(body.Transform.Get(), &r.car.body->GetNode());
    // Corner 5 of the box is (0.9, 0.65, 2); hit exactly there.
    const std::size_t corner = 7;
    const host::Vector3 at = body.Verts[corner];
    const std::vector<host::Vector3> before = body.Verts;
    // The contact is placed exactly on the vertex, so distance takes nothing off the expected
    // movement.
    r.damage->SetDamage({r.car.body->GetNode().TransformPoint(at), {0, 0, -20}, {0, 0, -1}, 1});
    r.damage->FinalizeDamage();
    // k for a force along the normal towards the centre is nearly 0.6; depth = k × 0.01.
    const host::Vector3 c = r.damage->CenterPoint();
    const host::Vector3 d{0, 0, -1};
    // The dot product runs from -1 to 1, so k runs from 0 to 0.6 and is largest when the force
    // points straight at the centre.
    const float k = host::Dot(d, (c - r.car.body->GetNode().TransformPoint(at)).Normalized()) * 0.3f + 0.3f;
    // With k at 0.6 the vertex would move back by 20 × 0.6 × 0.01 × 0.3 = 0.036. The real k is a
    // little smaller because the corner lies off the centre line.
    EXPECT_NEAR(body.Verts[corner].z - at.z, -20 * k * 0.01f * 0.3f * 1.0f, 1e-6f);
    EXPECT_EQ(body.Mesh->vertices[corner], body.Verts[corner]);  // uploaded
    // The rear half is compared exactly, not within a tolerance, so even a tiny shift there fails.
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i].z < 0) {
            EXPECT_EQ(body.Verts[i], before[i]) << i;
        }
    EXPECT_NE(r.car.body->SharedMesh().get(), nullptr);
}

// A hit counts only if its force has a positive part along the normal. Here the dot products are
// -20, 0 and 0, so neither the event nor the mesh may react.
TEST(VehicleDamageControllerTest, GrazingOutwardOrZeroForcesDoNothing) {
    Rig r;
    int raised = 0;
    auto sub = r.damage->OnDamageAction.Subscribe([&](const DamageData&) { ++raised; });
    const std::vector<host::Vector3> before = r.damage->DamageableMeshes.front().Verts;
    const host::Vector3 p = r.car.root->TransformPoint({0, 0.4f, 2});
    r.damage->SetDamage({p, {0, 0, 20}, {0, 0, -1}, 1});  // outward
    r.damage->SetDamage({p, {20, 0, 0}, {0, 0, -1}, 1});  // along the surface
    r.damage->SetDamage({p, {0, 0, 0}, {0, 0, -1}, 1});   // none
    r.damage->FinalizeDamage();
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(r.damage->DamageableMeshes.front().Verts, before);
    // A valid hit at the same point shows that the subscription works, so the zero above means
    // something. The event comes from SetDamage itself, before any finalisation.
    r.damage->SetDamage(r.Nose(20));
    EXPECT_EQ(raised, 1);
}

// Hits on one pane are gathered until FinalizeDamage, which applies the largest. The first round
// has 30 and 45, the second only 45, and equal changes show that the 30 was neither added nor
// applied separately.
TEST(VehicleDamageControllerTest, TwoContactsNearOneGlassDamageItOnceByTheLarger) {
    Rig r;
    std::vector<float> changes;
    auto sub = r.glass[0]->OnChangeHealthAction.Subscribe([&](float d) { changes.push_back(d); });
    r.damage->SetDamage(r.Nose(30, -0.6f));
    r.damage->SetDamage(r.Nose(45, -0.6f));
    EXPECT_TRUE(changes.empty());  // nothing shows before the finalisation
    r.damage->FinalizeDamage();
    ASSERT_EQ(changes.size(), 1u);
    r.damage->SetDamage(r.Nose(45, -0.6f));
    r.damage->FinalizeDamage();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0], changes[1]);
}

TEST(VehicleDamageControllerTest, EachCheckPointInsideTheRadiusWearsTheDetachablePart) {
    Rig r;
    // The rig's -1 would keep the part from loosening. A high positive threshold together with
    // ample health lets the wear be measured while the part stays on.
    r.panel->LooseForce = 1000;
    r.panel->LooseHealth = 1000;
    r.damage->SetDamage(r.Nose(40));
    const float one = 1000 - r.panel->LooseHealth;
    ASSERT_GT(one, 0);
    // Three identical points each take the same wear as the single measurement above. Health is
    // set back to 1000 so that the second reading starts from the same value.
    r.panel->DamageCheckPoints = {{}, {}, {}};
    r.panel->LooseHealth = 1000;
    r.damage->SetDamage(r.Nose(40));
    EXPECT_NEAR(1000 - r.panel->LooseHealth, 3 * one, 1e-3f);
}

TEST(VehicleDamageControllerTest, AMeshWhoseBoundsAreOutOfReachIsUntouched) {
    Rig r;
    // A long thin mesh whose far end reaches the contact; its box lies beyond radius/2 of it.
    host::Node& rod = r.t.host.CreateNode("Rod", r.car.root);
    rod.AddComponent<host::MeshFilter>()->SetSharedMesh(test::BoxMesh({0, 0.4f, 2.9f}, {0.1f, 0.1f, 0.1f}));
    rod.AddComponent<host::MeshRenderer>();
    // The rod was added after the controller had started, so the list is emptied and built again
    // to include it. The reference taken below relies on the list not changing afterwards.
    r.damage->DamageableMeshes.clear();
    r.damage->Start();
    const Zorvan::DamageMeshData& entry = r.damage->DamageableMeshes.back();
    ASSERT_EQ(entry.Transform.Get(), &rod);
    const std::vector<host::Vector3> before = entry.Verts;
    // The radius grows with the strength of the hit: 25 gives 1.5 and 50 gives the full 3. Half of
    // that is the reach, so the rod 0.85 away is missed at 0.75 and hit at 1.5.
    r.damage->MaxDeformRadiusInMaxMag = 3;
    r.damage->SetDamage(r.Nose(25));  // radius 1.5: the rod's nearest face is 0.85 away, beyond 0.75
    EXPECT_EQ(entry.Verts, before);
    r.damage->SetDamage(r.Nose(50));  // radius 3: within reach
    EXPECT_NE(entry.Verts, before);
}

// Walks one collision through both filters. After each accepted report the steps let the minimum
// time pass, so that the next check meets only the speed or impulse rule.
TEST(VehicleDamageControllerTest, ReportsAreFilteredByTimeAndSpeed) {
    Rig r;
    std::vector<host::ContactPoint> contacts(1);
    contacts[0].point = r.car.root->TransformPoint({0, 0.4f, 2});
    contacts[0].normal = {0, 0, -1};
    host::Collision hit;
    hit.contacts = contacts;
    int raised = 0;
    auto sub = r.damage->OnDamageAction.Subscribe([&](const DamageData&) { ++raised; });
    hit.relativeVelocity = {0, 0, -5};
    r.damage->OnCollision(hit, false);  // inside the first MinTimeBetweenCollisions of the game
    EXPECT_EQ(raised, 0);
    r.Steps(10);
    // A speed of exactly 1 is still rejected and 1.01 is accepted, so the limit is exclusive.
    hit.relativeVelocity = {0, 0, -1};
    r.damage->OnCollision(hit, false);
    EXPECT_EQ(raised, 0);
    hit.relativeVelocity = {0, 0, -1.01f};
    r.damage->OnCollision(hit, false);
    EXPECT_EQ(raised, 1);
    r.damage->OnCollision(hit, false);  // too soon after the last
    EXPECT_EQ(raised, 1);
    r.Steps(10);
    // At 0.2 the speed alone would fail. The report passes through its impulse, which is
    // considered here with the second argument set to true.
    hit.relativeVelocity = {0, 0, -0.2f};
    hit.impulse = {0, 0, -3000};  // a sustained push: scaled impulse 3
    r.damage->OnCollision(hit, true);
    EXPECT_EQ(raised, 2);
}

TEST(VehicleDamageControllerTest, LightBodiesDoLessDamageAndKinematicOrHeavyOnesFull) {
    struct Case {
        float mass;  // of the other body; the car has 1200 kg
        bool kinematic;
        float factor;
    };
    // The factor is the square root of the mass ratio up to a tenth of the car's mass: 12 / 1200 =
    // 0.01 gives 0.1, and 120 / 1200 = 0.1 gives about 0.316. At 121 the ratio is past a tenth and
    // the factor jumps to 1. Mass 0 stands for a collision with no rigid body.
    for (const Case& c : {Case{12, false, 0.1f}, Case{120, false, std::sqrt(0.1f)}, Case{121, false, 1},
                          Case{12, true, 1}, Case{0, false, 1}}) {
        Rig r;
        // Gets past the minimum time between collisions, without which the report would be dropped
        // and the factor would stay at -1.
        r.Steps(10);
        host::RigidBody* other = nullptr;
        if (c.mass > 0) {
            other = r.t.host.CreateNode("Other").AddComponent<host::RigidBody>();
            other->Mass = c.mass;
            other->IsKinematic = c.kinematic;
        }
        std::vector<host::ContactPoint> contacts(1);
        contacts[0].point = r.car.root->TransformPoint({0, 0.4f, 2});
        contacts[0].normal = {0, 0, -1};
        host::Collision hit;
        hit.contacts = contacts;
        hit.relativeVelocity = {0, 0, -10};
        hit.rigidBody = other;
        // -1 is no possible factor, so it shows up if the event is never raised.
        float factor = -1;
        auto sub = r.damage->OnDamageAction.Subscribe([&](const DamageData& d) { factor = d.MassFactor; });
        r.damage->OnCollision(hit, false);
        EXPECT_FLOAT_EQ(factor, c.factor) << c.mass << (c.kinematic ? " kinematic" : "");
    }
}

TEST(GlassDOTest, BrokenGlassVanishesWhenNoBrokenMaterialIsFound) {
    Rig r;
    auto* renderer = r.glass[0]->GetNode().GetComponent<host::MeshRenderer>();
    r.glass[0]->Kill();
    EXPECT_FALSE(renderer->Enabled());
    // With a broken material only the glass slot changes.
    auto* other = r.glass[1]->GetNode().GetComponent<host::MeshRenderer>();
    auto tint = std::make_shared<host::Material>();
    other->SetSharedMaterials({tint, std::make_shared<host::Material>()});
    // Slot 0 holds the tint and slot 1 the glass. When the broken material cannot be loaded the
    // whole renderer is switched off, the tint slot included.
    r.glass[1]->GlassMaterialIndex = 1;
    r.glass[1]->Materials = other->Materials();
    r.glass[1]->BrokenGlassMaterial = "materials/car_glass_broken";
    r.glass[1]->Kill();
    EXPECT_FALSE(other->Enabled());  // this host serves no assets: the key finds nothing
}

}  // namespace
