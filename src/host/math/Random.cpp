#include "host/math/Random.h"

#include <algorithm>

namespace host {

namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

bool AllZero(const RandomState& s) {
    return s.words == std::array<std::uint32_t, 4>{};
}
}  // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state_.words = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                    static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
    if (AllZero(state_)) state_.words[0] = 1;
}

void Random::SetState(const RandomState& state) {
    if (AllZero(state))
        Seed(0);
    else
        state_ = state;
}

std::uint32_t Random::NextUInt() {
    auto& s = state_.words;
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits fill a float's mantissa; dividing by 2^24 - 1 makes 1 reachable, and the correctly
    // rounded division never overshoots it.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    const float v = min + (max - min) * Value();
    // Rounding in the sum can step one ulp past a bound.
    return std::clamp(v, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: unbiased, and the same draws on every platform.
    std::uint64_t m = std::uint64_t{NextUInt()} * span;
    if (static_cast<std::uint32_t>(m) < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (static_cast<std::uint32_t>(m) < threshold)
            m = std::uint64_t{NextUInt()} * span;
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

}  // namespace host
