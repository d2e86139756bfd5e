// The track-side pieces as the race scenes place them (their templates), met by the shipped sedan
// with the real physics.

#include <string>

#include "app/ShippedCar.h"
#include "host/core/Host.h"
#include "host/reflect/Resources.h"

namespace {

using app_test::kKmh;

class SceneryScene : public app_test::ShippedCarFixture<const char*> {
protected:
    host::Node* Place(const char* key, const host::Vector3& at, float yaw = 0) {
        auto* resources = Car().GetHost().Service<host::Resources>();
        const host::Quaternion turn = host::Quaternion::Euler(0, yaw, 0);
        return resources ? resources->InstantiateTemplate(key, nullptr, &at, &turn) : nullptr;
    }
};

// A run of barrier across the road at 330 m; the car comes at it from 300 m at top speed. It stops
// at the face, neither passing through nor climbing over.
TEST_P(SceneryScene, BarriersStopACarAtTopSpeed) {
    for (float kmh : {120.0f, 250.0f}) {
        ASSERT_TRUE(Start(app_test::Straight(), "sedan", 0.5f));
        for (float x : {-6.0f, -2.0f, 2.0f, 6.0f})
            ASSERT_NE(Place(GetParam(), {x, 0, 330}, 90), nullptr);
        Car().RB->SetVelocity({0, 0, kmh * kKmh});
        float highest = 0;
        While(4, [&] {
            highest = std::max(highest, Position().y);
            return true;
        });
        EXPECT_LT(Position().z, 330) << kmh << " km/h: passed through";
        EXPECT_LT(highest, 1.5f) << kmh << " km/h: climbed it";
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, SceneryScene,
                         ::testing::Values("scenery/concrete_barrier", "scenery/tyre_wall"),
                         [](const auto& p) { return std::string(p.param).substr(8); });

// A cone in the car's way is knocked aside and off its base.
class SceneryConeScene : public app_test::ShippedCarFixture<const char*> {};

TEST_P(SceneryConeScene, ACarKnocksAConeOver) {
    ASSERT_TRUE(Start(app_test::Straight(), GetParam(), 0.5f));
    auto* resources = Car().GetHost().Service<host::Resources>();
    ASSERT_NE(resources, nullptr);
    const host::Vector3 at{0, 0, 320};
    host::Node* cone = resources->InstantiateTemplate("scenery/cone", nullptr, &at, nullptr);
    ASSERT_NE(cone, nullptr);
    Seconds(0.5f);
    EXPECT_NEAR(cone->Position().y, 0, 0.05f) << "stands on the ground";
    Inputs().acceleration = 1;
    Seconds(4);
    EXPECT_GT((cone->Position() - at).Magnitude(), 2) << "knocked away";
    EXPECT_LT(host::Dot(cone->Up(), host::Vector3::Up()), 0.9f) << "knocked over";
}

INSTANTIATE_TEST_SUITE_P(Cars, SceneryConeScene, ::testing::Values("sedan"));

}  // namespace
