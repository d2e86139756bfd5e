// The shipped cars stand on their built bodies: wheels where the body puts them, the body's tyres
// turning and steering with the colliders, the steering wheel turning with the steering.

#include <cmath>
#include <string>

#include "app/ShippedCar.h"
#include "content/CarBody.h"
#include "host/render/MeshRenderer.h"
#include "host/wheels/WheelCollider.h"

namespace {

using app_test::kKmh;

class ShippedCarBody : public app_test::ShippedCarFixture<const char*> {};

float AngleBetween(const host::Vector3& a, const host::Vector3& b) {
    const float c = host::Dot(a.Normalized(), b.Normalized());
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, c))) * 180 / 3.14159265f;
}

TEST_P(ShippedCarBody, WheelsSitWhereTheBodyPutsThemAndTheirTyresTurnAndSteer) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam()));
    host::Node& car = Car().GetNode();
    const auto* body = car.GetComponent<content::CarBody>();
    ASSERT_TRUE(body && body->Model());
    const content::BodyModel& model = *body->Model();
    ASSERT_EQ(model.wheels.size(), 4u);
    for (const content::WheelSpot& spot : model.wheels) {
        host::Node* node = car.Find(spot.name);
        ASSERT_NE(node, nullptr) << spot.name;
        const auto* collider = node->GetComponent<host::WheelCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_EQ(node->LocalPosition().x, spot.centre.x) << spot.name;
        EXPECT_EQ(node->LocalPosition().z, spot.centre.z) << spot.name;
        EXPECT_EQ(collider->Radius, spot.radius) << spot.name;
        // At rest the tyre stands on the ground under the body: the body's ground is the car's y = 0.
        host::Vector3 centre;
        host::Quaternion turn;
        collider->GetWorldPose(centre, turn);
        EXPECT_NEAR(car.InverseTransformPoint(centre).y, spot.radius, 0.01f) << spot.name;
        EXPECT_NE(node->Find("View/Wheel" + spot.name + "/Tyre"), nullptr)
            << spot.name << ": the body's tyre";
    }
    host::Node* tyre = car.Find("FrontRight/View/WheelFrontRight");
    host::Node* rear = car.Find("RearRight/View/WheelRearRight");
    host::Node* steering = car.Find("BuiltBody/Cabin/SteeringWheel");
    ASSERT_TRUE(tyre && rear && steering);
    const host::Quaternion wheelAtRest = steering->LocalRotation();
    const host::Quaternion rearAtRest = rear->Rotation();

    Inputs().acceleration = 0.3f;
    Inputs().horizontal = 1;
    // Wheels are posed only while a camera sees the car; here nothing draws, so say it is seen.
    While(1.5f, [&] {
        for (const auto& view : Car().BaseViews)
            if (view) view->MarkVisibility(true);
        return true;
    });
    const float steer = car.Find("FrontRight")->GetComponent<host::WheelCollider>()->SteerAngle();
    EXPECT_GT(steer, 5) << "the front wheels steer";
    // The tyre's axle (its x) turns with the collider's steer angle, out of the car's own x.
    EXPECT_NEAR(AngleBetween(tyre->Rotation() * host::Vector3::Right(), car.Right()), steer, 2.5f);
    EXPECT_GT(Speed(), 3 * kKmh);
    EXPECT_GT(AngleBetween(rear->Rotation() * host::Vector3::Up(), rearAtRest * host::Vector3::Up()), 1)
        << "the rear tyre rolls";
    EXPECT_GT(host::Angle(steering->LocalRotation(), wheelAtRest), 20) << "the steering wheel turns";
}

INSTANTIATE_TEST_SUITE_P(Cars, ShippedCarBody, ::testing::Values("sedan", "hatch"),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
