/*
 * Checks how a damageable part loses health, dies and reports both, and the helpers built around
 * it. The fixture creates a part at a chosen health and records into shared vectors what its two
 * events deliver, so the tests can compare the order of event, health change and death step. The
 * later tests cover the accumulator that collects damage offers before dealing one, the centre
 * point taken from a mesh, and the part that can be shifted in local space.
 */
#include "foundation/DamageableObject.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/DamageableObjectData.h"
#include "foundation/MoveableDO.h"
#include "host/core/Host.h"
#include "host/mesh/Mesh.h"
#include "host/mesh/MeshFilter.h"

namespace {

using Zorvan::DamageableObject;

// Records what listeners and the death step see, including the health at the time of each change.
class Part : public DamageableObject {
public:
    using DamageableObject::DamageableObject;
    int deaths = 0;
    // Replaces the base death step with a count, so a second death would show up as 2.
    void DoDeath() override { ++deaths; }
};

class DamageableObjectTest : public ::testing::Test {
protected:
    // The initial health is set inside the batch because the part reads it when the batch ends and
    // wakes it. The later write touches the current health alone, so MakePart(50, 100) yields a
    // part at 50 of 100, or 0.5.
    Part& MakePart(float health, float initHealth) {
        host::Node& node = host_.CreateNode("part");
        Part* part;
        {
            host::Host::AwakeBatch batch(host_);
            part = node.AddComponent<Part>();
            part->Health = initHealth;
        }
        part->Health = health;
        subs_.push_back(part->OnChangeHealthAction.Subscribe([this, part](float change) {
            changes_.push_back(change);
            healthSeen_.push_back(part->Health);
        }));
        // Copies the death count at the moment of the event: 0 means the listener ran before
        // DoDeath.
        subs_.push_back(part->OnDeathAction.Subscribe([this, part] { deathsSeen_.push_back(part->deaths); }));
        return *part;
    }

    host::Host host_;
    // Declared after the host, so the subscriptions are destroyed before it and its parts.
    std::vector<host::Subscription> subs_;
    std::vector<float> changes_;
    std::vector<float> healthSeen_;
    std::vector<int> deathsSeen_;  // death steps already run when the event is raised
};

TEST_F(DamageableObjectTest, InitialisesOnCreation) {
    Part& part = MakePart(80, 80);
    EXPECT_TRUE(part.IsInited());
    EXPECT_EQ(part.InitHealth(), 80);
    EXPECT_EQ(part.HealthPercent(), 1);
    part.Health = 10;
    // Health is 10 by now, so an initialisation that ran again would make the initial health 10.
    part.InitDamageObject();  // a second call changes nothing
    EXPECT_EQ(part.InitHealth(), 80);
}

TEST_F(DamageableObjectTest, LethalDamageDiesOnceThenIgnoresMore) {
    Part& part = MakePart(3, 100);
    part.SetDamage(5);
    // Health is not floored: 3 - 5 leaves -2, and the reported change is the full -5.
    // HealthPercent is what stops at 0.
    EXPECT_EQ(part.Health, -2);
    EXPECT_EQ(part.HealthPercent(), 0);
    EXPECT_TRUE(part.IsDead());
    EXPECT_EQ(changes_, std::vector<float>{-5});
    EXPECT_EQ(deathsSeen_, std::vector<int>{0});  // the event comes before the death step
    EXPECT_EQ(part.deaths, 1);

    // A dead part ignores both ways of hurting it, so health, events and death count stay as they
    // were.
    part.SetDamage(5);
    part.Kill();
    EXPECT_EQ(part.Health, -2);
    EXPECT_EQ(changes_.size(), 1u);
    EXPECT_EQ(part.deaths, 1);
}

TEST_F(DamageableObjectTest, DamageIsClampedButAlwaysReported) {
    struct Case {
        float maxDamage, damage, expectedChange;
    };
    // Negative damage counts as 0 and so cannot heal, and damage above MaxDamage is cut to it: 25
    // with a limit of 10 takes the part from 50 to 40. A change of 0 still raises the event.
    const Case cases[] = {{1e9f, -10, 0}, {10, 25, -10}, {10, 4, -4}, {1e9f, 0, 0}};
    for (const Case& c : cases) {
        changes_.clear();
        Part& part = MakePart(50, 100);
        part.MaxDamage = c.maxDamage;
        part.SetDamage(c.damage);
        EXPECT_EQ(changes_, std::vector<float>{c.expectedChange}) << c.damage;
        EXPECT_EQ(part.Health, 50 + c.expectedChange);
        EXPECT_EQ(part.HealthPercent(), (50 + c.expectedChange) / 100);
        EXPECT_EQ(part.deaths, 0);
    }
}

TEST_F(DamageableObjectTest, KillReportsTheLossBeforeHealthDrops) {
    Part& part = MakePart(40, 100);
    part.Kill();
    EXPECT_EQ(changes_, std::vector<float>{-40});
    // The listener still reads 40 while being told of -40, so it must not take Health for the new
    // value here.
    EXPECT_EQ(healthSeen_, std::vector<float>{40});
    EXPECT_EQ(part.Health, 0);
    EXPECT_EQ(part.HealthPercent(), 0);
    EXPECT_EQ(deathsSeen_, std::vector<int>{0});
    EXPECT_EQ(part.deaths, 1);
    part.Kill();
    EXPECT_EQ(part.deaths, 1);
}

TEST_F(DamageableObjectTest, DeathLeavesHealthAlone) {
    Part& part = MakePart(40, 100);
    // Calling Death directly raises the death event and runs the death step, but neither touches
    // health nor raises a health event.
    part.Death();
    EXPECT_EQ(part.Health, 40);
    EXPECT_EQ(deathsSeen_.size(), 1u);
    EXPECT_EQ(part.deaths, 1);
    EXPECT_TRUE(changes_.empty());
}

TEST_F(DamageableObjectTest, AccumulatorDealsOnlyTheStrongestOffer) {
    Part& part = MakePart(100, 100);
    Zorvan::DamageableObjectData data(part);
    EXPECT_EQ(data.Damage, 0);
    // The offers are not summed: 3 is replaced by 12, and -4 and 7 lose to it, so 100 drops to 88.
    for (float offer : {3.0f, 12.0f, -4.0f, 7.0f})
        data.TrySetMaxDamage(offer);
    EXPECT_EQ(data.Damage, 12);
    data.ApplyDamage();
    EXPECT_EQ(part.Health, 88);
    EXPECT_EQ(data.Damage, 0);
    data.ApplyDamage();  // nothing kept: no call, no event
    EXPECT_EQ(changes_, std::vector<float>{-12});
}

TEST_F(DamageableObjectTest, AccumulatorSurvivesItsPart) {
    Part& part = MakePart(100, 100);
    Zorvan::DamageableObjectData data(part);
    data.TrySetMaxDamage(5);
    host_.Destroy(part);
    // The frame lets the destruction take effect. The accumulator outlives its part, so applying
    // must notice that the part is gone and still clear the stored 5.
    host_.Frame(0.02f);
    data.ApplyDamage();
    EXPECT_EQ(data.Damage, 0);
}

TEST_F(DamageableObjectTest, LocalCenterPointWaitsForAMeshThenKeepsItsFirstMean) {
    Part& part = MakePart(100, 100);
    EXPECT_EQ(part.LocalCenterPoint(), host::Vector3());
    EXPECT_EQ(part.MeshFilter(), nullptr);

    auto* filter = part.GetNode().AddComponent<host::MeshFilter>();
    EXPECT_EQ(part.LocalCenterPoint(), host::Vector3());  // a filter without a mesh
    auto mesh = std::make_shared<host::Mesh>();
    // The mean of the four vertices is (4/4, 8/4, 4/4), that is (1, 2, 1).
    mesh->SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {2, 4, 4}});
    filter->SetSharedMesh(mesh);
    EXPECT_EQ(part.MeshFilter(), filter);
    EXPECT_EQ(part.LocalCenterPoint(), host::Vector3(1, 2, 1));

    // Edits the mesh behind the part's back. The centre was kept from the first successful read,
    // while the earlier zero results, without a mesh, were not.
    mesh->vertices[0] = {100, 100, 100};
    EXPECT_EQ(part.LocalCenterPoint(), host::Vector3(1, 2, 1));
}

TEST(MoveableDO, MoveObjectShiftsLocalPosition) {
    host::Host host;
    host::Node& parent = host.CreateNode("body");
    parent.SetPosition({10, 0, 0});
    host::Node& node = host.CreateNode("bumper", &parent);
    node.SetLocalPosition({0, 1, 2});
    auto* part = node.AddComponent<Zorvan::MoveableDO>();
    // The parent's offset of 10 must stay out of the result: (0, 1, 2) plus (0.5, 0, -1) is (0.5,
    // 1, 1) in local space.
    part->MoveObject({0.5f, 0, -1});
    EXPECT_EQ(node.LocalPosition(), host::Vector3(0.5f, 1, 1));
}

}  // namespace
