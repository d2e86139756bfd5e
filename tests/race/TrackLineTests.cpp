#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/TrackLine.h"
#include "host/math/Mathf.h"

namespace {

using content::BuildTrackLine;
using content::TrackCorner;

// A square of side 100 rounded at every corner on radius 10, driven clockwise: four straights of
// 80 m and a whole circle of arcs. The line stays on the rounded square and turns right in bends.
TEST(TrackLineTest, RoundedSquareHasItsLengthAndStaysOnItsArcs) {
    const std::vector<TrackCorner> square{
        {{0, 0, 0}, 10}, {{0, 0, 100}, 10}, {{100, 0, 100}, 10}, {{100, 0, 0}, 10}};
    const auto line = BuildTrackLine(square, 2);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR(content::TrackLength(line), 4 * 80 + 2 * host::Mathf::PI * 10, 0.05f);
    // Straights lie on the square's edges, arcs on circles of 10 about points 10 m inside.
    for (const content::TrackSample& s : line) {
        const host::Vector3 p = s.position;
        if (s.curvature != 0) {
            EXPECT_FLOAT_EQ(s.curvature, 0.1f);
            const float cx = p.x < 50 ? 10 : 90, cz = p.z < 50 ? 10 : 90;
            EXPECT_NEAR(std::hypot(p.x - cx, p.z - cz), 10, 1e-3f);
        } else {
            EXPECT_NEAR(std::min({std::abs(p.x), std::abs(p.x - 100), std::abs(p.z), std::abs(p.z - 100)}), 0,
                        1e-3f);
        }
    }
}

TEST(TrackLineTest, CornersThatDoNotFitSayWhy) {
    std::string error;
    EXPECT_TRUE(BuildTrackLine({{{0, 0, 0}, 10}, {{0, 0, 100}, 10}}, 2, &error).empty());
    EXPECT_NE(error.find("three"), std::string::npos);
    EXPECT_TRUE(BuildTrackLine({{{0, 0, 0}, 80}, {{0, 0, 100}, 80}, {{100, 0, 100}, 80}, {{100, 0, 0}, 80}},
                               2, &error)
                    .empty());
    EXPECT_NE(error.find("overlap"), std::string::npos);
}

}  // namespace
