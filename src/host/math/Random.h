#pragma once

#include <array>
#include <cstdint>

namespace host {

// The generator's whole state, for saving a run and replaying it.
struct RandomState {
    std::array<std::uint32_t, 4> words{};
    friend bool operator==(const RandomState&, const RandomState&) = default;
};

// Seedable generator that gives the same numbers on every platform and standard library:
// xoshiro128** seeded through splitmix64, with our own mapping to ranges (the std distributions
// differ between library versions).
class Random {
public:
    explicit Random(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed);
    RandomState State() const { return state_; }
    // An all-zero state would only ever yield zeros, so it is taken as Seed(0).
    void SetState(const RandomState& state);

    std::uint32_t NextUInt();
    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [min, max], both ends included; the bounds may come in either order.
    float Range(float min, float max);
    // Uniform in [min, max): max is excluded. Returns min when max <= min.
    int Range(int min, int max);

private:
    RandomState state_;
};

}  // namespace host
