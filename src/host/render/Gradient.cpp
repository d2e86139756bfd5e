/*
 * Evaluates a colour ramp by sampling its colour and alpha keys separately, then joining the two
 * results.
 */
#include "host/render/Gradient.h"

#include "host/math/Mathf.h"

namespace host {

namespace {

// Takes the first key at or after t, so keys must be sorted by Time. With keys at 0 and 0.5, t =
// 0.125 blends a quarter of the way. Two keys sharing a time make a hard step.
template <class Key, class Get, class Value>
Value Sample(const std::vector<Key>& keys, float t, Get get, Value none) {
    if (keys.empty()) return none;
    if (t <= keys.front().Time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].Time) {
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float span = b.Time - a.Time;
            const float f = span > 0 ? (t - a.Time) / span : 1.0f;
            return get(a) + (get(b) - get(a)) * f;
        }
    }
    return get(keys.back());
}

}  // namespace

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    const Color c = Sample(
        ColorKeys, t, [](const GradientColorKey& k) { return k.Color.WithAlpha(0); }, Color(1, 1, 1, 0));
    const float a = Sample(
        AlphaKeys, t, [](const GradientAlphaKey& k) { return k.Alpha; }, 1.0f);
    return c.WithAlpha(a);
}

Gradient Gradient::Between(const Color& a, const Color& b) {
    Gradient g;
    // Alpha goes into its own keys because Evaluate drops the alpha of colour keys.
    g.ColorKeys = {{a, 0}, {b, 1}};
    g.AlphaKeys = {{a.a, 0}, {b.a, 1}};
    return g;
}

}  // namespace host
