// A dent allocates nothing once its meshes have been dented once: every allocation in this test
// binary is counted while the counter is armed.

#include <gtest/gtest.h>

#include "content/CarBody.h"
#include "damage/VehicleDamageController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "support/CarFixture.h"
#include "support/CountedAllocations.h"

namespace {

TEST(DentAllocationTest, ContactsOnADentedBodyAllocateNothing) {
    test::CarFixture f(false);
    test::CarSpec spec;
    spec.afterController = [](host::Node& root) {
        root.AddComponent<content::CarBody>();
        root.AddComponent<Zorvan::VehicleDamageController>();
    };
    test::TestCar car = f.BuildCar(spec);
    f.Steps(2);
    auto* damage = car.root->GetComponent<Zorvan::VehicleDamageController>();
    auto hit = [&](float x) {
        damage->SetDamage({car.root->TransformPoint({x, 0.6f, 2.3f}), {0, 0, -15}, {0, 0, -1}, 1});
        damage->SetDamage({car.root->TransformPoint({-x, 0.6f, 2.3f}), {0, 0, -15}, {0, 0, -1}, 1});
        damage->FinalizeDamage();
    };
    hit(0.2f);  // the first dent sets up what the normals are mended from
    test::CountedAllocations counted;
    for (int i = 0; i < 20; ++i)
        hit(0.02f * static_cast<float>(i));
    EXPECT_EQ(counted.Count(), 0);
}

}  // namespace
