/*
 * Builds and edits the sorted key list that Curve's evaluation searches. Whole lists are sorted on
 * entry and single keys are inserted in place, so the order holds after each change.
 */
#include "host/math/Curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {

namespace {
bool EarlierThan(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}
}  // namespace

Curve::Curve(std::initializer_list<Keyframe> keys) : Curve(std::vector<Keyframe>(keys)) {}

Curve::Curve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

void Curve::SetKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    // Stability matters for equal times: of two keys at t = 1, the later one given supplies the
    // value from t = 1 on.
    std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

int Curve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value, 0, 0});
}

int Curve::AddKey(const Keyframe& key) {
    // With times 0, 1, 1, 2, a new key at 1 gets index 3.
    const auto index = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierThan) - keys_.begin();
    keys_.insert(keys_.begin() + index, key);
    return static_cast<int>(index);
}

void Curve::RemoveKey(int index) {
    if (index >= 0 && index < Length()) keys_.erase(keys_.begin() + index);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below; v1 is dropped.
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
