/*
 * Turns corner points and radii into samples of a closed, level centre line. The first pass fits
 * an arc to each corner; the second walks the loop, sampling each straight and then the arc that
 * follows it, with one running distance shared by both. The arcs must all be known before the
 * walk, because each straight spans two of them. The walk ends where it began, at the first
 * corner's exit.
 */
#include "content/TrackLine.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

namespace {

host::Vector3 Level(host::Vector3 v) {
    v.y = 0;
    return v;
}

host::Vector3 RightOf(const host::Vector3& forward) {
    return host::Cross(host::Vector3::Up(), forward).Normalized();
}

struct Arc {
    host::Vector3 entry, exit, centre;
    float angle = 0;  // rad, + to the right
    float radius = 0;
};

}  // namespace

std::vector<TrackSample> BuildTrackLine(const std::vector<TrackCorner>& corners, float step,
                                        std::string* error) {
    // On success the caller's error string is left untouched.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<TrackSample>{};
    };
    const std::size_t n = corners.size();
    if (n < 3) return fail("a track needs at least three corners");
    if (!(step > 0)) return fail("the sample step must be positive");
    std::vector<Arc> arcs(n);
    for (std::size_t i = 0; i < n; ++i) {
        const host::Vector3 p = Level(corners[(i + n - 1) % n].Point);
        const host::Vector3 c = Level(corners[i].Point);
        const host::Vector3 q = Level(corners[(i + 1) % n].Point);
        const host::Vector3 in = (c - p).Normalized();
        const host::Vector3 out = (q - c).Normalized();
        // Heights are dropped first, so corners that differ only in y also count as coincident.
        if (in.SqrMagnitude() == 0 || out.SqrMagnitude() == 0)
            return fail("corner " + std::to_string(i) + " lies on its neighbour");
        const float cross = host::Dot(host::Cross(in, out), host::Vector3::Up());
        const float angle = std::atan2(cross, host::Dot(in, out));
        const float r = corners[i].Radius;
        // How much of each straight the arc uses up: a 90 degree turn of radius 50 touches both
        // straights 50 m from the corner point.
        const float tangent = r * std::tan(std::abs(angle) / 2);
        Arc& a = arcs[i];
        a.entry = c - in * tangent;
        a.exit = c + out * tangent;
        a.angle = angle;
        a.radius = r;
        a.centre = a.entry + RightOf(in) * (angle >= 0 ? r : -r);
    }
    std::vector<TrackSample> line;
    float s = 0;
    auto emit = [&](const host::Vector3& at, const host::Vector3& forward, float curvature) {
        line.push_back({at, forward, RightOf(forward), s, curvature});
    };
    for (std::size_t i = 0; i < n; ++i) {
        const Arc& a = arcs[i];
        const Arc& b = arcs[(i + 1) % n];
        // The straight from this corner's exit to the next one's entry.
        const host::Vector3 run = b.entry - a.exit;
        const host::Vector3 along =
            (Level(corners[(i + 1) % n].Point) - Level(corners[i].Point)).Normalized();
        // Signed, so overlapping arcs give a negative length that a plain distance would hide; up
        // to a millimetre of overlap is let through as rounding and yields no samples.
        const float length = host::Dot(run, along);
        if (length < -1e-3f)
            return fail("the arcs of corners " + std::to_string(i) + " and " + std::to_string((i + 1) % n) +
                        " overlap: smaller radii or corners farther apart");
        // Rounding up keeps pieces no longer than step: 101 m at 2 m gives 51 pieces of about 1.98
        // m. The end point is left out because the arc's first sample lies there.
        const int pieces = std::max(0, static_cast<int>(std::ceil(length / step)));
        for (int k = 0; k < pieces; ++k) {
            emit(a.exit + along * (length * k / pieces), along, 0);
            s += length / pieces;
        }
        // The next corner's arc, swept about its centre.
        const float arcLength = b.radius * std::abs(b.angle);
        const int arcPieces = std::max(1, static_cast<int>(std::ceil(arcLength / step)));
        const host::Vector3 spoke = b.entry - b.centre;
        for (int k = 0; k < arcPieces; ++k) {
            const float turn = b.angle * k / arcPieces;
            const float cs = std::cos(turn), sn = std::sin(turn);
            // Turning right (+) about y in this frame: x' = x cos + z sin, z' = -x sin + z cos.
            const host::Vector3 r{spoke.x * cs + spoke.z * sn, 0, -spoke.x * sn + spoke.z * cs};
            const host::Vector3 tangent{along.x * cs + along.z * sn, 0, -along.x * sn + along.z * cs};
            emit(b.centre + r, tangent.Normalized(), (b.angle >= 0 ? 1 : -1) / b.radius);
            s += arcLength / arcPieces;
        }
    }
    return line;
}

float TrackLength(const std::vector<TrackSample>& line) {
    if (line.size() < 2) return 0;
    // The closing step is a chord, a hair shorter than the arc it spans.
    return line.back().distance + host::Distance(line.back().position, line.front().position);
}

}  // namespace content
