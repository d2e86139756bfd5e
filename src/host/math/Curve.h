#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace host {

// One key of a Curve. An infinite tangent on either side of a segment makes it stepped.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key, value per second of curve time
    float outTangent = 0;  // slope leaving the key

    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// A keyed float curve (torque over rpm, grip over slip, volume over speed). Keys stay sorted by
// time; keys with equal times keep the order they were given in. Evaluation clamps outside the
// keys and is cubic Hermite between them.
class Curve {
public:
    Curve() = default;
    Curve(std::initializer_list<Keyframe> keys);
    explicit Curve(std::vector<Keyframe> keys);

    // Called every physics step for many curves (and for every vertex a dent moves): inline, no
    // allocation, binary search on long curves.
    float Evaluate(float t) const;
    // Four times at once, lane by lane the bits Evaluate gives.
    void Evaluate4(const float* t, float* out) const;

    const std::vector<Keyframe>& Keys() const { return keys_; }
    void SetKeys(std::vector<Keyframe> keys);
    // Inserts after any keys at the same time and returns the new key's index.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    void RemoveKey(int index);
    int Length() const { return static_cast<int>(keys_.size()); }
    const Keyframe& operator[](int index) const { return keys_[static_cast<std::size_t>(index)]; }

    // Straight line: both tangents are the slope. Equal times give a single key.
    static Curve Linear(float t0, float v0, float t1, float v1);
    static Curve Constant(float t0, float t1, float value);
    // Flat tangents at both ends, so the curve starts and stops smoothly.
    static Curve EaseInOut(float t0, float v0, float t1, float v1);

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    // Below this a forward scan beats the branchy binary search.
    static constexpr std::size_t LinearScanLimit = 8;

    // The first key strictly after t, for a t strictly inside the keys (so it is not the first).
    std::size_t RightOf(float t) const {
        const Keyframe* k = keys_.data();
        const std::size_t n = keys_.size();
        std::size_t right = 1;
        if (n <= LinearScanLimit) {
            while (!(t < k[right].time))
                ++right;
            return right;
        }
        std::size_t lo = 1, hi = n - 1;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (t < k[mid].time)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    std::vector<Keyframe> keys_;
};

inline float Curve::Evaluate(float t) const {
    const std::size_t n = keys_.size();
    if (n == 0) return 0;
    const Keyframe* k = keys_.data();
    // Written so that NaN lands on the first key instead of reading past the end.
    if (!(t > k[0].time)) return k[0].value;
    if (!(t < k[n - 1].time)) return k[n - 1].value;

    // The segment has dt > 0.
    const std::size_t right = RightOf(t);
    const Keyframe& a = k[right - 1];
    const Keyframe& b = k[right];
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;

    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * (a.outTangent * dt) + h01 * b.value + h11 * (b.inTangent * dt);
}

// Lanes that all fall inside one smooth segment take the cubic in vector lanes (GCC / Clang), the
// same operations in the same order; any other four go one at a time.
inline void Curve::Evaluate4(const float* t, float* out) const {
    using F4 = float __attribute__((vector_size(16)));
    const std::size_t n = keys_.size();
    const Keyframe* k = keys_.data();
    if (n >= 2 && t[0] > k[0].time && t[0] < k[n - 1].time) {
        const std::size_t right = RightOf(t[0]);
        const Keyframe& a = k[right - 1];
        const Keyframe& b = k[right];
        const F4 tt{t[0], t[1], t[2], t[3]};
        // The segment of t is the one whose left key is at or before it and right key after it.
        const auto inside = (tt >= a.time) & (tt < b.time) & (tt > k[0].time) & (tt < k[n - 1].time);
        if ((inside[0] & inside[1] & inside[2] & inside[3]) != 0 && !std::isinf(a.outTangent) &&
            !std::isinf(b.inTangent)) {
            const float dt = b.time - a.time;
            const F4 s = (tt - a.time) / dt;
            const F4 s2 = s * s;
            const F4 s3 = s2 * s;
            const F4 h00 = 2 * s3 - 3 * s2 + 1;
            const F4 h10 = s3 - 2 * s2 + s;
            const F4 h01 = -2 * s3 + 3 * s2;
            const F4 h11 = s3 - s2;
            const F4 value =
                h00 * a.value + h10 * (a.outTangent * dt) + h01 * b.value + h11 * (b.inTangent * dt);
            for (int i = 0; i < 4; ++i)
                out[i] = value[i];
            return;
        }
    }
    for (int i = 0; i < 4; ++i)
        out[i] = Evaluate(t[i]);
}

}  // namespace host
