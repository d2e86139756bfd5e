/*
 * Stores the height grid and answers from it on the CPU: a bilinear height lookup and a box from
 * the lowest to the highest sample.
 */
#include "host/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

namespace host {

void TerrainCollider::SetHeights(int resolution, const Vector3& size, std::vector<float> heights) {
    Resolution = resolution;
    Size = size;
    Heights = std::move(heights);
    MarkChanged();
}

float TerrainCollider::SampleHeight(float x, float z) const {
    const int n = Resolution;
    // A grid below 2 × 2, or with fewer samples than Resolution claims, reads as height 0 instead
    // of indexing past the end.
    if (n < 2 || Heights.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) return 0;
    const float fx = std::clamp(x / Size.x * static_cast<float>(n - 1), 0.0f, static_cast<float>(n - 1));
    const float fz = std::clamp(z / Size.z * static_cast<float>(n - 1), 0.0f, static_cast<float>(n - 1));
    // Capped at n - 2 so that the far corner x0 + 1 exists: with Resolution 5 and Size.x 100, x =
    // 100 gives fx = 4, x0 = 3 and tx = 1, which is exactly sample 4.
    const int x0 = std::min(static_cast<int>(fx), n - 2), z0 = std::min(static_cast<int>(fz), n - 2);
    const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
    auto h = [&](int i, int j) { return Heights[static_cast<std::size_t>(j * n + i)]; };
    const float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
    const float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
    return (a + (b - a) * tz) * Size.y;
}

Bounds TerrainCollider::LocalBounds() const {
    float lo = 0, hi = 0;
    if (!Heights.empty()) {
        const auto [mn, mx] = std::minmax_element(Heights.begin(), Heights.end());
        lo = *mn * Size.y;
        hi = *mx * Size.y;
    }
    return Bounds::FromMinMax({0, lo, 0}, {Size.x, hi, Size.z});
}

}  // namespace host
