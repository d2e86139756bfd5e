/*
 * Writes a small two-wheeled vehicle as a JSON template, instantiates it and checks that fields
 * and references arrive in the woken components. Component types are registered first, then the
 * template is written and the resources are installed, and only then can the kart be created by
 * its name. No step is run, so everything checked here comes from loading and waking.
 */
#include <gtest/gtest.h>

#include "engine/scene/JsonResources.h"
#include "foundation/RegisterFoundationComponents.h"
#include "ground/RegisterGroundComponents.h"
#include "host/mesh/RegisterHostComponents.h"
#include "host/reflect/Resources.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "support/CarFixture.h"
#include "vehicle/RegisterVehicleComponents.h"

namespace vehicle_test {
namespace {

using test::CarFixture;

// An authored vehicle: every field by its name, references resolved before the wheels bind.
TEST(VehicleTemplateTest, AuthoredKartWakesWithItsReferences) {
    CarFixture s(false);
    // The template names its components by type, so each type it uses has to be known to the
    // registry before the kart is instantiated.
    host::RegisterHostComponents(s.t.Registry());
    host::RegisterPhysicsComponents(s.t.Registry());
    s.t.Registry().Register<host::WheelCollider>("WheelCollider");
    Zorvan::RegisterFoundationComponents(s.t.Registry());
    Zorvan::RegisterGroundComponents(s.t.Registry());
    Zorvan::RegisterVehicleComponents(s.t.Registry());
    test::TempAssets assets;
    // References are given as node ids, and some point ahead: the controller lists "left" and
    // "right" before those nodes appear, and the left wheel names the right one as its partner.
    // The right wheel sets nothing but its partner, and the null hub and empty view list are
    // written out on purpose.
    assets.Write("templates/kart.json", R"({
        "name": "Kart", "id": "kart",
        "components": [
            {"type": "RigidBody", "Mass": 300},
            {"type": "VehicleController", "ShowBoundsGizmo": true, "VehicleName": "kart",
             "Wheels": ["left", "right"], "COM": "com", "BaseViews": [], "FirstPersonCameraPos": "seat"}],
        "children": [
            {"name": "COM", "id": "com", "position": [0, 0.2, 0.1]},
            {"name": "Seat", "id": "seat"},
            {"name": "L", "id": "left", "position": [-0.6, 0, 0],
             "components": [{"type": "WheelCollider", "Radius": 0.3},
                            {"type": "Wheel", "Health": 80, "MaxDamage": 30, "SteerPercent": 0.5,
                             "DriveWheel": true, "MaxBrakeTorque": 900, "HandBrakeWheel": true,
                             "WheelView": "left_view", "WheelHub": null, "MaxVisualDamageAngle": 4,
                             "AntiRollBar": 1.5, "AntiRollWheel": "right", "MaxSuspensionWheelAngle": 6,
                             "DependentSuspension": true}],
             "children": [{"name": "View", "id": "left_view", "children": [{"name": "Tyre"}, {"name": "Disc"}]}]},
            {"name": "R", "id": "right", "position": [0.6, 0, 0],
             "components": [{"type": "WheelCollider"}, {"type": "Wheel", "AntiRollWheel": "left"}]}]})");
    engine::JsonResources::Install(s.t.host, assets.Root());

    host::Node* kart = host::Instantiate(s.t.host, "kart");
    // On failure the collected errors are printed, since a null kart alone would not tell which
    // part of the template was refused.
    ASSERT_NE(kart, nullptr) << ::testing::PrintToString(s.t.Errors());
    auto* vehicle = kart->GetComponent<Zorvan::VehicleController>();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->VehicleName, "kart");
    EXPECT_TRUE(vehicle->ShowBoundsGizmo);
    ASSERT_EQ(vehicle->Wheels.size(), 2u);
    // The ids name nodes, yet the list holds Wheel components, so loading must find the component
    // of the field's type on each node. The order of the template is kept.
    Zorvan::Wheel* left = vehicle->Wheels[0].Get();
    Zorvan::Wheel* right = vehicle->Wheels[1].Get();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->GetNode().Name(), "L");
    EXPECT_EQ(vehicle->FirstPersonCameraPos->Name(), "Seat");
    EXPECT_EQ(vehicle->RB->Mass, 300);
    // The COM node's local position, which the controller passed to the body while waking.
    EXPECT_TRUE(host::Approximately(vehicle->RB->CenterOfMass(), host::Vector3{0, 0.2f, 0.1f}));

    // The template has no field for this: the wheel finds its controller among its parents.
    EXPECT_EQ(left->Vehicle(), vehicle);
    // The two wheels point at each other, so neither order of creation alone could fill both
    // references. They must be resolved once both exist.
    EXPECT_EQ(left->AntiRollWheel.Get(), right);
    EXPECT_EQ(right->AntiRollWheel.Get(), left);
    // The authored Health of 80 must be in place before the wheel wakes, as that is when it is
    // taken as the starting health.
    EXPECT_EQ(left->InitHealth(), 80);
    EXPECT_EQ(left->MaxDamage, 30);
    // The radius is authored on the collider beside the wheel and is read through it.
    EXPECT_EQ(left->Radius(), 0.3f);
    EXPECT_EQ(left->ViewChilds().size(), 2u);
    EXPECT_TRUE(left->DriveWheel && left->HandBrakeWheel && left->DependentSuspension);
    EXPECT_EQ(left->MaxBrakeTorque, 900);
    EXPECT_EQ(left->MaxVisualDamageAngle, 4);
    EXPECT_EQ(left->AntiRollBar, 1.5f);
    EXPECT_EQ(left->MaxSuspensionWheelAngle, 6);
    // The wheel already has the default surface, although no step has run and it has touched
    // nothing yet.
    EXPECT_EQ(left->CurrentGroundConfig(), s.DefaultConfig());
    // The kart has no renderer, which is the one complaint.
    EXPECT_EQ(s.t.Errors(),
              std::vector<std::string>{"[Kart] VehicleController without an active MeshRenderer: "
                                       "no bounds"});
}

}  // namespace
}  // namespace vehicle_test
