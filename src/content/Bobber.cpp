/*
 * Start records the resting height and a noise seed, and Update rebuilds the height from them, so
 * offsets never accumulate.
 */
#include "content/Bobber.h"

#include "host/core/Host.h"
#include "host/math/Mathf.h"
#include "host/math/Noise.h"

namespace content {

void Bobber::Start() {
    baseY_ = GetNode().LocalPosition().y;
    seed_ = GetHost().GetRandom().Range(0.0f, 100.0f);
}

void Bobber::Update() {
    const float t = GetTime().TimeSinceLevelLoad();
    // With a period of 2, 5 s gives 0.5.
    const float phase = Period > 0 ? host::Mathf::Repeat(t, Period) / Period : 0;
    const float wander = (host::PerlinNoise(seed_, t) - 0.5f) * 2 * Wander;
    host::Vector3 p = GetNode().LocalPosition();
    p.y = baseY_ + Height.Evaluate(phase) + wander;
    GetNode().SetLocalPosition(p);
}

}  // namespace content
