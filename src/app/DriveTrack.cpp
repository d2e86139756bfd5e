/*
 * Turns a script of timed keys into driver inputs. Parse and Load pass the keys to ReadKey one by
 * one, and it checks the values and stores each key with the full state in force from then on. At
 * then finds the last key reached and returns its state, keeping a cursor between calls so that
 * reads in time order stay cheap.
 */
#include "app/DriveTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "engine/platform/InputTrackFile.h"

namespace app {
namespace {

// The position here is the index into a key's values and state, and At reads them by the same
// positions, so the order must match DriveInputs.
constexpr std::array<std::string_view, 6> kNames = {"Acceleration", "BrakeReverse", "Horizontal",
                                                    "Pitch",        "HandBrake",    "Boost"};
// Names from this index on take true or false; those before it take numbers.
constexpr int kFirstBool = 4;

// A key reached by summed step times must not miss by a rounding error.
constexpr double kTimeSlack = 1e-6;

}  // namespace

// A bad member is reported and skipped, and reading goes on, so one pass can report several
// mistakes.
void DriveTrack::ReadKey(double t, const std::vector<engine::TrackMember>& members,
                         const engine::SourceFile& file, engine::Diagnostics& diag) {
    Key key;
    key.t = t;
    for (const engine::TrackMember& m : members) {
        const Json::Value& v = *m.value;
        const auto found = std::find(kNames.begin(), kNames.end(), m.name);
        if (found == kNames.end()) {
            diag.At(file, m.offset,
                    fmt::format("{}: unknown input (Acceleration, BrakeReverse, Horizontal, Pitch, "
                                "HandBrake, Boost)",
                                m.name));
            continue;
        }
        const int index = static_cast<int>(found - kNames.begin());
        if (index >= kFirstBool) {
            if (!v.isBool()) {
                diag.At(file, m.offset,
                        fmt::format("{}: expected true or false, got {}", m.name, engine::JsonTypeName(v)));
                continue;
            }
            key.values[index] = v.asBool() ? 1.0f : 0.0f;
        } else {
            // Horizontal and Pitch go both ways and accept -1..1; the two pedals accept 0..1.
            const float lo = index == 2 || index == 3 ? -1.0f : 0.0f;
            if (!v.isNumeric() || !(v.asDouble() >= lo && v.asDouble() <= 1)) {
                diag.At(file, m.offset, fmt::format("{}: expected a number in {}..1", m.name, lo));
                continue;
            }
            key.values[index] = v.asFloat();
        }
    }
    // Each key keeps the whole state in force from it on, so a read is one lookup.
    key.state = keys_.empty() ? std::array<float, kValues>{} : keys_.back().state;
    // Only the named values change: after {"Acceleration": 1}, a key with just "HandBrake": true
    // has both in force.
    for (int i = 0; i < kValues; ++i)
        if (key.values[i]) key.state[i] = *key.values[i];
    keys_.push_back(key);
}

std::optional<DriveTrack> DriveTrack::Parse(const std::string& text, const std::string& path,
                                            std::vector<std::string>& errors) {
    DriveTrack track;
    if (!engine::ParseTrack(text, path, errors, [&track](auto&&... key) { track.ReadKey(key...); }))
        return std::nullopt;
    return track;
}

std::optional<DriveTrack> DriveTrack::Load(const std::filesystem::path& path,
                                           std::vector<std::string>& errors) {
    DriveTrack track;
    if (!engine::LoadTrack(path, errors, [&track](auto&&... key) { track.ReadKey(key...); }))
        return std::nullopt;
    return track;
}

DriveInputs DriveTrack::At(double t) const {
    // Time moves forward between reads, so the key in force is the last one or a few further on.
    if (cursor_ > keys_.size() || (cursor_ > 0 && keys_[cursor_ - 1].t > t + kTimeSlack)) cursor_ = 0;
    // Keys at the same time are all passed, so the last one's values win.
    while (cursor_ < keys_.size() && keys_[cursor_].t <= t + kTimeSlack)
        ++cursor_;
    // Before the first key everything is at rest.
    if (cursor_ == 0) return {};
    const std::array<float, kValues>& v = keys_[cursor_ - 1].state;
    return {v[0], v[1], v[2], v[3], v[4] != 0, v[5] != 0};
}

}  // namespace app
