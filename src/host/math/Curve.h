#pragma once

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

    // Called every physics step for many curves: no allocation, binary search on long curves.
    float Evaluate(float t) const;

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
    std::vector<Keyframe> keys_;
};

}  // namespace host
