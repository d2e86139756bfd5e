/*
 * Parses one small drive track and reads it at times that go forwards, repeat and go back,
 * checking that each input holds its latest keyed value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DriveTrack.h"

namespace {

TEST(DriveTrackTest, ReadsTheKeysInForceWhicheverWayTimeMoves) {
    std::vector<std::string> errors;
    // Keys set only the inputs they name: at 9 the last key has released the handbrake, while
    // Horizontal -0.5 and Boost still hold from the two keys at 1.
    const auto track = app::DriveTrack::Parse(
        R"([{"t": 0, "Acceleration": 1}, {"t": 1, "Horizontal": -0.5, "HandBrake": true},
            {"t": 1, "Boost": true}, {"t": 2.5, "Acceleration": 0, "BrakeReverse": 1, "HandBrake": false}])",
        "drive.json", errors);
    // The message is evaluated only on failure, so an empty error list is fine after a good parse.
    ASSERT_TRUE(track) << errors.front();
    struct Read {
        double t;
        float acceleration, brake, horizontal;
        bool handBrake, boost;
    };
    // Forward in small steps, a jump past several keys, then back to the start and forward again.
    const std::vector<Read> reads = {
        {0, 1, 0, 0, false, false},     {0.5, 1, 0, 0, false, false},  {0.9999995, 1, 0, -0.5, true, true},
        {1, 1, 0, -0.5, true, true},    {2.4, 1, 0, -0.5, true, true}, {9, 0, 1, -0.5, false, true},
        {9, 0, 1, -0.5, false, true},   {-1, 0, 0, 0, false, false},   {0.2, 1, 0, 0, false, false},
        {2.5, 0, 1, -0.5, false, true}, {1.5, 1, 0, -0.5, true, true},
    };
    // All reads share one track, so the order of rows matters: -1 after 9 must drop every key.
    for (const Read& r : reads) {
        SCOPED_TRACE(r.t);
        const app::DriveInputs in = track->At(r.t);
        EXPECT_EQ(in.acceleration, r.acceleration);
        EXPECT_EQ(in.brakeReverse, r.brake);
        EXPECT_EQ(in.horizontal, r.horizontal);
        EXPECT_EQ(in.handBrake, r.handBrake);
        EXPECT_EQ(in.boost, r.boost);
    }
}

}  // namespace
