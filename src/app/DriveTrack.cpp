#include "app/DriveTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "engine/scene/SourceFile.h"

namespace app {
namespace {

constexpr std::array<std::string_view, 6> kNames = {"Acceleration", "BrakeReverse", "Horizontal",
                                                    "Pitch",        "HandBrake",    "Boost"};
constexpr int kFirstBool = 4;

// A key reached by summed step times must not miss by a rounding error.
constexpr double kTimeSlack = 1e-6;

}  // namespace

std::optional<DriveTrack> DriveTrack::Parse(const std::string& text, const std::string& path,
                                            std::vector<std::string>& errors) {
    engine::SourceFile file;
    file.path = path;
    file.text = text;
    engine::Diagnostics diag;
    Json::Value doc;
    DriveTrack track;
    if (engine::ParseJson(file, doc, diag) && !doc.isArray())
        diag.At(file, doc, fmt::format("expected an array of keys, got {}", engine::JsonTypeName(doc)));
    if (doc.isArray()) {
        double last = 0;
        for (const Json::Value& k : doc) {
            if (!k.isObject()) {
                diag.At(file, k, fmt::format("expected a key object, got {}", engine::JsonTypeName(k)));
                continue;
            }
            const Json::Value* t = k.find("t", "t" + 1);
            if (!t || !t->isNumeric()) {
                diag.At(file, t ? *t : k, "a key needs its time: \"t\": seconds");
                continue;
            }
            Key key;
            key.t = t->asDouble();
            if (key.t < last)
                diag.At(file, *t, fmt::format("t: {} comes before the previous key's {}", key.t, last));
            last = std::max(last, key.t);
            for (auto it = k.begin(); it != k.end(); ++it) {
                const std::string name = it.name();
                if (name == "t") continue;
                const std::ptrdiff_t at = engine::KeyOffset(file, it->getOffsetStart());
                const auto found = std::find(kNames.begin(), kNames.end(), name);
                if (found == kNames.end()) {
                    diag.At(file, at,
                            fmt::format("{}: unknown input (Acceleration, BrakeReverse, Horizontal, Pitch, "
                                        "HandBrake, Boost)",
                                        name));
                    continue;
                }
                const int index = static_cast<int>(found - kNames.begin());
                if (index >= kFirstBool) {
                    if (!it->isBool()) {
                        diag.At(file, at,
                                fmt::format("{}: expected true or false, got {}", name,
                                            engine::JsonTypeName(*it)));
                        continue;
                    }
                    key.values[index] = it->asBool() ? 1.0f : 0.0f;
                } else {
                    const float lo = index == 2 || index == 3 ? -1.0f : 0.0f;
                    if (!it->isNumeric() || it->asDouble() < lo || it->asDouble() > 1) {
                        diag.At(file, at, fmt::format("{}: expected a number in {}..1", name, lo));
                        continue;
                    }
                    key.values[index] = it->asFloat();
                }
            }
            track.keys_.push_back(key);
        }
    }
    for (std::string& line : diag.Lines())
        errors.push_back(std::move(line));
    if (!diag.Empty()) return std::nullopt;
    return track;
}

std::optional<DriveTrack> DriveTrack::Load(const std::filesystem::path& path,
                                           std::vector<std::string>& errors) {
    engine::SourceFile file;
    engine::Diagnostics diag;
    if (!engine::ReadSource(path, file, diag)) {
        for (std::string& line : diag.Lines())
            errors.push_back(std::move(line));
        return std::nullopt;
    }
    return Parse(file.text, file.path, errors);
}

DriveInputs DriveTrack::At(double t) const {
    std::array<float, kValues> v{};
    for (const Key& key : keys_) {
        if (key.t > t + kTimeSlack) break;
        for (int i = 0; i < kValues; ++i)
            if (key.values[i]) v[i] = *key.values[i];
    }
    return {v[0], v[1], v[2], v[3], v[4] != 0, v[5] != 0};
}

}  // namespace app
