#pragma once

// A hand-tuned reference for the race driver: the same car on the same line, steered at the same
// aim point, but on the pedals as a good driver would be: flat out until the speed the bend
// ahead allows (its grip speed at `grip` g, lowered before it as far as `braking` m/s² of
// braking reaches), then hard on the brakes.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/PositioningAIControl.h"
#include "content/TrackBuilder.h"
#include "host/math/Mathf.h"
#include "host/math/Vector3.h"
#include "vehicle/CarController.h"

namespace race_test {

class IdealDriver final : public Zorvan::PositioningAIControl {
public:
    using Zorvan::PositioningAIControl::PositioningAIControl;

    void Plan(const content::TrackBuilder& track, float grip, float braking) {
        const auto& line = track.Line();
        const std::size_t n = line.size();
        distance_.resize(n);
        allowed_.assign(n, 1e9f);
        for (std::size_t i = 0; i < n; ++i) {
            distance_[i] = line[i].distance;
            if (line[i].curvature != 0) allowed_[i] = std::sqrt(grip * 9.81f / std::abs(line[i].curvature));
        }
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = n; i-- > 0;) {
                const std::size_t j = (i + 1) % n;
                const float ds = host::Distance(line[i].position, line[j].position);
                allowed_[i] = std::min(allowed_[i], std::sqrt(allowed_[j] * allowed_[j] + 2 * braking * ds));
            }
        length_ = track.Length();
    }

    void FixedUpdate() override {
        PositioningAIControl::FixedUpdate();
        if (!Car || allowed_.empty()) return;
        const float v = Car->CurrentSpeed;
        const float p = ProgressDistance();
        const Zorvan::RoutePoint target =
            AIPath->GetRoutePoint(p + OffsetToTargetPoint() + SpeedFactorToTargetPoint() * v);
        host::Vector3 local = GetNode().InverseTransformPoint(target.Position);
        local.y = 0;
        const float angle = host::SignedAngle(host::Vector3::Forward(), local, host::Vector3::Up());
        SetHorizontal(
            host::Mathf::Clamp(angle / Car->Steer.MaxSteerAngle * SetSteerAngleMultiplayer(), -1.0f, 1.0f));
        // Half a second ahead, so the brakes are on as the allowed speed starts to fall.
        const float allowed = Allowed(p + 0.5f * v);
        SetVertical(v < allowed ? 1.0f : (v > allowed + 1 ? -1.0f : 0.0f));
    }

private:
    float Allowed(float d) const {
        d = std::fmod(d, length_);
        const auto it = std::upper_bound(distance_.begin(), distance_.end(), d);
        return allowed_[static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, it - distance_.begin() - 1))];
    }

    std::vector<float> distance_;
    std::vector<float> allowed_;
    float length_ = 1;
};

}  // namespace race_test
