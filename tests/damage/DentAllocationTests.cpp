// A dent allocates nothing once its meshes have been dented once: every allocation in this test
// binary is counted while the counter is armed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "content/CarBody.h"
#include "damage/VehicleDamageController.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "support/CarFixture.h"

// The replacements below pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> armed{false};
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* Counted(std::size_t size) {
    if (armed.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Counted(size);
}
void* operator new[](std::size_t size) {
    return Counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Counted(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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
    allocations = 0;
    armed = true;
    for (int i = 0; i < 20; ++i)
        hit(0.02f * static_cast<float>(i));
    armed = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
