#include "host/math/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {

namespace {
bool EarlierThan(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

// Below this a forward scan beats the branchy binary search.
constexpr std::size_t LinearScanLimit = 8;
}  // namespace

Curve::Curve(std::initializer_list<Keyframe> keys) : Curve(std::vector<Keyframe>(keys)) {}

Curve::Curve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

int Curve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value, 0, 0});
}

int Curve::AddKey(const Keyframe& key) {
    const auto index = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierThan) - keys_.begin();
    keys_.insert(keys_.begin() + index, key);
    return static_cast<int>(index);
}

void Curve::RemoveKey(int index) {
    if (index >= 0 && index < Length()) keys_.erase(keys_.begin() + index);
}

float Curve::Evaluate(float t) const {
    const std::size_t n = keys_.size();
    if (n == 0) return 0;
    const Keyframe* k = keys_.data();
    // Written so that NaN lands on the first key instead of reading past the end.
    if (!(t > k[0].time)) return k[0].value;
    if (!(t < k[n - 1].time)) return k[n - 1].value;

    // First key strictly after t; it exists and is not the first, so the segment has dt > 0.
    std::size_t right = 1;
    if (n <= LinearScanLimit) {
        while (!(t < k[right].time))
            ++right;
    } else {
        std::size_t lo = 1, hi = n - 1;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (t < k[mid].time)
                hi = mid;
            else
                lo = mid + 1;
        }
        right = lo;
    }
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

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return Curve{Keyframe{t0, v0, 0, 0}};
    const float slope = (v1 - v0) / (t1 - t0);
    return Curve{Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}};
}

Curve Curve::Constant(float t0, float t1, float value) {
    return Linear(t0, value, t1, value);
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return Curve{Keyframe{t0, v0, 0, 0}};
    return Curve{Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}};
}

}  // namespace host
