#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace content {

// One corner of a track's plan: the road runs straight between corner points and rounds each
// one on an arc of this radius, tangent to both straights.
struct TrackCorner {
    host::Vector3 Point;  // m; y is ignored, the track is level
    float Radius = 50;    // m

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(TrackCorner, Point).Finite(),
                               ZORVAN_FIELD(TrackCorner, Radius).Between(1, 10000));
    }
};

// A point of a track's centre line.
struct TrackSample {
    host::Vector3 position;
    host::Vector3 forward;  // unit, along the driving direction
    host::Vector3 right;    // unit, level
    float distance = 0;     // m from the start of the line
    float curvature = 0;    // 1/m, + to the right, 0 on straights
};

// The closed centre line through `corners` in driving order, sampled about every `step` metres
// (every straight and arc is cut into whole steps), starting at the exit of the first corner.
// The first sample is not repeated at the end. Corners whose arcs do not fit between their
// neighbours, or fewer than three corners, give an empty line and `error` says why.
std::vector<TrackSample> BuildTrackLine(const std::vector<TrackCorner>& corners, float step,
                                        std::string* error = nullptr);

// The closed line's length: the last sample's distance plus its step back to the first.
float TrackLength(const std::vector<TrackSample>& line);

}  // namespace content
