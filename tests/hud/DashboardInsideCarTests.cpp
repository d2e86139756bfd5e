/*
 * Checks the speed and rev needles of a dashboard mounted inside a car, which finds its car by
 * searching upwards from its own node. While it works, each frame turns both needles between 30
 * degrees at zero and 240 at the maximum; breaking the dashboard freezes them and disabling it
 * rests them at once.
 */
#include "hud/DashboardInsideCar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/HudScene.h"

namespace hud_test {
namespace {

using test::TestCar;
using Zorvan::DashboardInsideCar;

struct Dashboard {
    DashboardInsideCar* dash = nullptr;
    host::Node* speed = nullptr;
    host::Node* rpm = nullptr;
};

// A dashboard inside the car's body, its needles below it.
Dashboard BuildDashboard(HudScene& s, host::Node* parent) {
    Dashboard d;
    // The batch lives until the function returns, so creating the nodes and setting the
    // component's fields all happen within it.
    host::Host::AwakeBatch batch(s.t.host);
    host::Node& node = s.t.host.CreateNode("Dashboard", parent);
    d.speed = &s.t.host.CreateNode("SpeedArrow", &node);
    d.rpm = &s.t.host.CreateNode("RPMArrow", &node);
    d.dash = node.AddComponent<DashboardInsideCar>();
    d.dash->SpeedArrow = d.speed;
    d.dash->RPMArrow = d.rpm;
    d.dash->MaxSpeed = 80;
    return d;
}

struct NeedleCase {
    float speed;  // m/s, of MaxSpeed 80
    float rpm;    // of MaxRPM 7000
    float speedAngle;
    float rpmAngle;
};

TEST(DashboardInsideCarTest, NeedlesFollowSpeedAndRevsClamped) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Dashboard d = BuildDashboard(s, &car.root->GetChild(0));
    // The sweep is 210 degrees: 40 of 80 m/s gives 30 + 0.5 x 210 = 135. The last case exceeds
    // both maxima and stays at 240.
    for (const NeedleCase& c : {NeedleCase{0, 0, 30, 30}, NeedleCase{40, 3500, 135, 135},
                                NeedleCase{80, 7000, 240, 240}, NeedleCase{120, 9000, 240, 240}}) {
        car.car->CurrentSpeed = c.speed;
        car.car->EngineRPM = c.rpm;
        s.Frames(1);
        EXPECT_TRUE(NeedleAt(*d.speed, c.speedAngle)) << c.speed;
        EXPECT_TRUE(NeedleAt(*d.rpm, c.rpmAngle)) << c.rpm;
    }
    EXPECT_EQ(d.dash->Car.Get(), car.car) << "found among the ancestors";
}

TEST(DashboardInsideCarTest, BrokenDashboardFreezesItsNeedles) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Dashboard d = BuildDashboard(s, car.root);
    car.car->CurrentSpeed = 20;
    car.car->EngineRPM = 2800;
    s.Frames(1);
    ASSERT_TRUE(NeedleAt(*d.speed, 82.5f));
    ASSERT_TRUE(NeedleAt(*d.rpm, 114));

    d.dash->SetDamage(60);
    car.car->CurrentSpeed = 40;
    s.Frames(1);
    EXPECT_TRUE(NeedleAt(*d.speed, 135)) << "a damaged dashboard still works";

    // The first hit left the dashboard working; this one brings the total to 120 and breaks it.
    // The needles then keep 40 m/s at 135 degrees and 2800 rpm at 30 + 0.4 x 210 = 114.
    d.dash->SetDamage(60);
    car.car->CurrentSpeed = 80;
    car.car->EngineRPM = 7000;
    s.Frames(3);
    EXPECT_TRUE(NeedleAt(*d.speed, 135));
    EXPECT_TRUE(NeedleAt(*d.rpm, 114));
}

TEST(DashboardInsideCarTest, DisabledDashboardRestsItsNeedles) {
    HudScene s;
    TestCar car = s.FrozenCar();
    Dashboard d = BuildDashboard(s, car.root);
    car.car->CurrentSpeed = 60;
    car.car->EngineRPM = 5000;
    s.Frames(1);
    d.dash->SetEnabled(false);
    EXPECT_TRUE(NeedleAt(*d.speed, 30));
    EXPECT_TRUE(NeedleAt(*d.rpm, 30));
    s.Frames(2);
    EXPECT_TRUE(NeedleAt(*d.speed, 30)) << "no updates while disabled";
}

TEST(DashboardInsideCarTest, WithoutACarItRemovesItself) {
    HudScene s;
    host::Node& loose = s.t.host.CreateNode("Loose");
    Dashboard d = BuildDashboard(s, &loose);
    // A Ref can be tested after its node is destroyed, which a plain reference cannot; it has to
    // be taken before the frame that removes the dashboard.
    host::Ref<host::Node> node(d.dash->GetNode());
    s.Frames(1);
    EXPECT_EQ(s.t.Errors(), std::vector<std::string>{"Car in parent not found"});
    EXPECT_FALSE(node) << "its scene object is destroyed";
    EXPECT_EQ(loose.ChildCount(), 0u);
}

}  // namespace
}  // namespace hud_test
