#pragma once

// What the near chase camera, parked dead behind a built car, sees of its rear tyres.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/BodyModel.h"
#include "host/math/Vector3.h"

namespace test {

// Whether the segment from `a` to `b` passes through the triangle (p, q, r).
inline bool SegmentMeetsTriangle(const host::Vector3& a, const host::Vector3& b, const host::Vector3& p,
                                 const host::Vector3& q, const host::Vector3& r) {
    const host::Vector3 d = b - a, e1 = q - p, e2 = r - p;
    const host::Vector3 h = host::Cross(d, e2);
    const float det = host::Dot(e1, h);
    if (std::fabs(det) < 1e-12f) return false;
    const host::Vector3 s = a - p;
    const float u = host::Dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    const host::Vector3 qv = host::Cross(s, e1);
    const float v = host::Dot(d, qv) / det;
    if (v < 0 || u + v > 1) return false;
    const float t = host::Dot(e2, qv) / det;
    return t > 1e-4f && t < 1;
}

struct TyreSight {
    std::string wheel;
    int seen = 0, looked = 0;
};

// Parked, the near chase camera looks from 2.5 m up and 3.3 m behind a saloon's tail, about a
// metre over its roof. From the same place behind any body: how many points round each rear
// tyre's outer shoulder, over its lower back quarter, the camera sees past the body (every part
// but the wheels and the collider).
inline std::vector<TyreSight> RearTyresFromTheChaseView(const content::BodyModel& model) {
    auto toBody = [&model](int index, host::Vector3 v) {
        for (int i = index; i >= 0; i = model.parts[static_cast<std::size_t>(i)].parent) {
            const content::BodyPart& p = model.parts[static_cast<std::size_t>(i)];
            v = p.position + p.rotation * v;
        }
        return v;
    };
    std::vector<host::Vector3> tris;
    float tail = 0;
    for (std::size_t i = 0; i < model.parts.size(); ++i) {
        const content::BodyPart& part = model.parts[i];
        bool wheel = false;
        for (int up = static_cast<int>(i); up >= 0; up = model.parts[static_cast<std::size_t>(up)].parent)
            wheel = wheel || model.parts[static_cast<std::size_t>(up)].role == content::PartRole::Wheel;
        if (!part.mesh || wheel || part.role == content::PartRole::Collider) continue;
        for (int t : part.mesh->triangles) {
            tris.push_back(toBody(static_cast<int>(i), part.mesh->vertices[static_cast<std::size_t>(t)]));
            tail = std::min(tail, tris.back().z);
        }
    }
    const host::Vector3 eye{0, model.params.Height + 1.0f, tail - 3.3f};
    std::vector<TyreSight> out;
    for (const content::WheelSpot& w : model.wheels) {
        if (w.centre.z > 0) continue;
        TyreSight sight{w.name};
        const float side = w.centre.x < 0 ? -1.0f : 1.0f;
        for (int k = 0; k <= 6; ++k) {
            const float a = 3.14159265f / 2 * static_cast<float>(k) / 6;
            const host::Vector3 spot =
                w.centre + host::Vector3{side * 0.4f * w.width, -0.95f * w.radius * std::cos(a),
                                         -0.95f * w.radius * std::sin(a)};
            bool hidden = false;
            for (std::size_t t = 0; t + 2 < tris.size() && !hidden; t += 3)
                hidden = SegmentMeetsTriangle(spot, eye, tris[t], tris[t + 1], tris[t + 2]);
            sight.seen += hidden ? 0 : 1;
            ++sight.looked;
        }
        out.push_back(sight);
    }
    return out;
}

}  // namespace test
