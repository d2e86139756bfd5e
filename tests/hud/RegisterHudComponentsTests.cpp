/*
 * Registers the HUD components, builds a display with a dashboard inside it, clones the root and
 * compares the clone with what was authored. Plain values must be equal, while references must
 * lead to the clone's own nodes.
 */
#include "hud/RegisterHudComponents.h"

#include <gtest/gtest.h>

#include "host/reflect/Clone.h"
#include "host/reflect/ComponentRegistry.h"
#include "hud/DashboardInsideCar.h"
#include "hud/HudScene.h"

namespace hud_test {
namespace {

// A player template is instantiated by copying: every authored field must survive, and references
// into the display's own widgets must point at the copy's.
TEST(RegisterHudComponentsTest, DisplaysCopyWithTheirAuthoredFields) {
    HudScene s;
    // The scene's constructor registers the UI and foundation components but not these, so the
    // test adds them before it clones.
    Zorvan::RegisterHudComponents(s.t.Registry());
    ASSERT_NE(s.t.Registry().Find("CarStateUI"), nullptr);
    ASSERT_NE(s.t.Registry().Find("DashboardInsideCar"), nullptr);

    Display d = s.BuildDisplay();
    d->UpdateSpeedTime = 0.25f;
    d->MaxRpmArrowAnle = -200;
    d->MaxLocalDistanceBetweenWheels = 35;
    host::Node& dashNode = s.t.host.CreateNode("Dashboard", d.root);
    auto* dash = dashNode.AddComponent<Zorvan::DashboardInsideCar>();
    // The arrow lies inside the cloned subtree, so the copy's reference has to be redirected. One
    // still aimed at the original fails the last check.
    dash->RPMArrow = &s.t.host.CreateNode("RPMArrow", &dashNode);
    dash->MaxSpeed = 90;
    dash->Health = 40;

    host::Node* copy = host::Clone(*d.root);
    ASSERT_NE(copy, nullptr);
    const auto* ui = copy->GetComponent<Zorvan::CarStateUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->UpdateSpeedTime, 0.25f);
    EXPECT_EQ(ui->MaxRpmArrowAnle, -200);
    EXPECT_EQ(ui->MaxLocalDistanceBetweenWheels, 35);
    EXPECT_EQ(ui->HighRpmColor, kHighRpm);
    EXPECT_EQ(ui->DeadPartColor, kDeadHP);
    ASSERT_TRUE(ui->CurrentGearText);
    // The original's widgets are not under the copy, so a reference carried over unchanged fails
    // here.
    EXPECT_TRUE(ui->CurrentGearText->GetNode().IsChildOf(*copy));
    EXPECT_TRUE(ui->WheelImageRef->GetNode().IsChildOf(*copy));
    EXPECT_TRUE(ui->TurboStateGO->IsChildOf(*copy));

    const auto* dashCopy = copy->Find("Dashboard")->GetComponent<Zorvan::DashboardInsideCar>();
    ASSERT_NE(dashCopy, nullptr);
    EXPECT_EQ(dashCopy->MaxSpeed, 90);
    EXPECT_EQ(dashCopy->Health, 40);
    EXPECT_EQ(dashCopy->RPMArrow.Get(), copy->Find("Dashboard/RPMArrow"));
}

}  // namespace
}  // namespace hud_test
