#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Event.h"
#include "host/input/GamepadAxis.h"
#include "host/input/KeyCode.h"
#include "host/math/Vector2.h"

namespace host {
class Host;
}

namespace engine {

class Diagnostics;
struct SourceFile;
struct TrackMember;
class VirtualGamepad;

// Scripted input for tests and demos (--input TRACK): a JSON array of keys in time order, each
// setting values that hold until a later key changes them:
//   [{"t": 0, "Vertical": 1}, {"t": 2, "key:F2": true}, {"t": 2.1, "key:F2": false},
//    {"t": 3, "touch:0": [100, 200]}, {"t": 3.5, "touch:0": null}]
// "t" is game time in seconds. Other members:
//   "<axis or button name>": number or bool (the named input reads it exactly), null (released)
//   "key:<KeyCode>": bool                    "mouse": [x, y]       "mouse:<0..2>": bool
//   "touch:<finger>": [x, y] or null (lift)  "gamepad:<GamepadAxis>": number
//   "gamepad:<button>": bool (A, B, LeftShoulder, ...: a virtual pad connects on first use)
// Positions are pixels from the bottom-left corner. Keys apply at the first frame whose game time
// has reached them, before the input takes the frame's state.
class InputTrack {
public:
    // Errors are "path:line:column: what"; nullopt when there are any.
    static std::optional<InputTrack> Parse(const std::string& text, const std::string& path,
                                           std::vector<std::string>& errors);
    static std::optional<InputTrack> Load(const std::filesystem::path& path,
                                          std::vector<std::string>& errors);
    // Loads the track and plays it on the host's input (installing a host::Input if there is none);
    // nullptr, with the errors logged, when the file has errors.
    static InputTrack* Install(host::Host& host, const std::filesystem::path& path);

    InputTrack();
    ~InputTrack();
    InputTrack(InputTrack&&) noexcept;
    InputTrack& operator=(InputTrack&&) noexcept;

    // Applies the keys due by each frame's game time on the host's input until the track dies.
    void Play(host::Host& host);
    // Applies every key not yet applied whose time is at most `now`.
    void Apply(host::Host& host, double now);

    std::size_t KeyCount() const { return keys_.size(); }
    // Time of the last key.
    double Duration() const { return keys_.empty() ? 0.0 : keys_.back().t; }
    bool Finished() const { return next_ >= keys_.size(); }

private:
    struct Change {
        enum class Kind { Named, Key, Mouse, MouseButton, Touch, PadAxis, PadButton };
        Kind kind = Kind::Named;
        std::string name;   // named inputs
        std::string where;  // "path:line:column", for errors found while playing
        std::ptrdiff_t offset = 0;
        host::KeyCode key = host::KeyCode::None;
        host::GamepadAxis axis = host::GamepadAxis::None;
        int index = 0;  // mouse button, finger
        std::optional<float> value;
        host::Vector2 position;
    };
    struct Key {
        double t;
        std::vector<Change> changes;
    };

    void ApplyChange(host::Host& host, const Change& change);
    void ReadKey(double t, const std::vector<TrackMember>& members, const SourceFile& file,
                 Diagnostics& diag);

    std::vector<Key> keys_;
    std::size_t next_ = 0;
    std::unique_ptr<VirtualGamepad> pad_;
    host::Subscription playing_;
};

}  // namespace engine
