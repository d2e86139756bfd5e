#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Diagnostics;
struct SourceFile;
struct TrackMember;
}  // namespace engine

namespace app {

// What a scripted driver presses at one moment.
struct DriveInputs {
    float acceleration = 0;
    float brakeReverse = 0;
    float horizontal = 0;
    float pitch = 0;
    bool handBrake = false;
    bool boost = false;
};

// A driver's script: a JSON array of keys in time order, each naming some of Acceleration,
// BrakeReverse, Horizontal, Pitch (numbers), HandBrake and Boost (bools); a value holds until a
// later key changes it, and starts at 0/false.
//   [{"t": 0, "Acceleration": 1}, {"t": 12, "Acceleration": 0, "BrakeReverse": 1}]
class DriveTrack {
public:
    // Errors are "path:line:column: what"; nullopt when there are any.
    static std::optional<DriveTrack> Parse(const std::string& text, const std::string& path,
                                           std::vector<std::string>& errors);
    static std::optional<DriveTrack> Load(const std::filesystem::path& path,
                                          std::vector<std::string>& errors);

    // The inputs in force at time t (s): every key at or before t applied in order. Reads at
    // growing times cost only the keys passed since the last read.
    DriveInputs At(double t) const;
    std::size_t KeyCount() const { return keys_.size(); }

private:
    static constexpr int kValues = 6;
    struct Key {
        double t = 0;
        std::array<std::optional<float>, kValues> values;
        std::array<float, kValues> state{};  // every value in force from this key on
    };
    void ReadKey(double t, const std::vector<engine::TrackMember>& members, const engine::SourceFile& file,
                 engine::Diagnostics& diag);

    std::vector<Key> keys_;
    mutable std::size_t cursor_ = 0;  // keys applied by the last read
};

}  // namespace app
