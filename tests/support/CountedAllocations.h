#pragma once

// Replaces the global operator new and delete of a test binary with a counting pair over malloc
// and free. Include it in exactly one source file of the binary, then count with
// `test::CountedAllocations counted; ...; EXPECT_EQ(counted.Count(), 0);`.

#include <atomic>
#include <cstdlib>
#include <new>

namespace test {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<long> countedAllocations{0};

// Counts every operator new of the process while it lives.
class CountedAllocations {
public:
    CountedAllocations() {
        countedAllocations = 0;
        countingAllocations = true;
    }
    ~CountedAllocations() { countingAllocations = false; }
    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;
    long Count() const { return countedAllocations.load(); }
};

inline void* CountedNew(std::size_t size) {
    if (countingAllocations.load(std::memory_order_relaxed))
        countedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace test

// The replacements pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    return test::CountedNew(size);
}
void* operator new[](std::size_t size) {
    return test::CountedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return test::CountedNew(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
