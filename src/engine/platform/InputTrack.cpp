/*
 * Turns a JSON list of timed input changes into calls on the host's input service. Parse and Load
 * pass ReadKey to the shared track parser, which calls it for each key, and the result is keys_, a
 * list in time order of changes already checked and typed. Play hooks the input's BeforeSample
 * event; each firing runs Apply, which moves the cursor next_ over the keys now due and sends
 * their changes through ApplyChange. Install chains these steps for a host and checks the named
 * inputs before playback starts. Apply only moves the cursor forward, so a track plays once.
 */
#include "engine/platform/InputTrack.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "engine/platform/InputTrackFile.h"
#include "engine/platform/VirtualGamepad.h"
#include "host/core/Host.h"
#include "host/input/Input.h"

namespace engine {

namespace {

// A key reached by accumulated frame times must not miss by a rounding error.
constexpr double TimeSlack = 1e-6;

// The number must fill the whole text: "7x" stops short of the end and is refused, "" fails to
// parse, and "-1" parses but is below 0. With max 2, "2" gives 2 and "3" gives nullopt.
std::optional<int> SmallIndex(std::string_view text, int max) {
    int value = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}

// On failure out is left as it was, so a change with a bad position keeps its default one.
bool ReadPosition(const Json::Value& v, host::Vector2& out) {
    if (!v.isArray() || v.size() != 2 || !v[0].isNumeric() || !v[1].isNumeric()) return false;
    out = {v[0].asFloat(), v[1].asFloat()};
    return true;
}

}  // namespace

// Defaulted here because the header only declares VirtualGamepad, and destroying pad_ needs the
// complete type.
InputTrack::InputTrack() = default;
InputTrack::~InputTrack() = default;

// The new track takes the keys, the cursor and the pad but not the subscription, so it stays idle
// until Play is called on it.
InputTrack::InputTrack(InputTrack&& o) noexcept
    : keys_(std::move(o.keys_)), next_(o.next_), pad_(std::move(o.pad_)) {
    o.playing_.Reset();  // it called back into the old object
}

InputTrack& InputTrack::operator=(InputTrack&& o) noexcept {
    if (this != &o) {
        // Both subscriptions end, so after the assignment neither object follows the frames until
        // Play is called again.
        playing_.Reset();
        o.playing_.Reset();
        keys_ = std::move(o.keys_);
        next_ = o.next_;
        pad_ = std::move(o.pad_);
    }
    return *this;
}

// A bad member is reported to diag and still stored with a default value, so one pass reports the
// problems of all members. Parse and Load then drop the whole track.
void InputTrack::ReadKey(double t, const std::vector<TrackMember>& members, const SourceFile& file,
                         Diagnostics& diag) {
    Key key{t, {}};
    for (const TrackMember& m : members) {
        const std::string& name = m.name;
        const Json::Value& v = *m.value;
        const std::ptrdiff_t at = m.offset;
        const auto [line, column] = file.LineColumn(at);
        Change c;
        c.name = name;
        c.where = fmt::format("{}:{}:{}", file.path, line, column);
        c.offset = at;
        auto fail = [&](std::string_view what) { diag.At(file, at, fmt::format("{}: {}", name, what)); };
        const std::string_view n = name;
        const auto colon = n.find(':');
        // Without a colon the whole name is the prefix and rest is empty: "touch:3" gives "touch"
        // and "3", a bare "touch" gives "touch" and "". Bare "key", "touch" and "gamepad" are
        // therefore never taken as input names.
        const std::string_view prefix = colon == std::string_view::npos ? n : n.substr(0, colon);
        const std::string_view rest = colon == std::string_view::npos ? "" : n.substr(colon + 1);

        // Must come before the prefix tests, since a bare "mouse" also has the prefix "mouse".
        if (colon == std::string_view::npos && name == "mouse") {
            c.kind = Change::Kind::Mouse;
            if (!ReadPosition(v, c.position)) fail("expected [x, y]");
        } else if (prefix == "key") {
            c.kind = Change::Kind::Key;
            auto code = host::EnumFromName<host::KeyCode>(rest);
            if (!code || *code == host::KeyCode::None) fail(fmt::format("unknown key code '{}'", rest));
            if (code) c.key = *code;
            if (!v.isBool()) fail("expected true or false");
            c.value = v.isBool() && v.asBool() ? 1.0f : 0.0f;
        } else if (prefix == "mouse") {
            c.kind = Change::Kind::MouseButton;
            const auto button = SmallIndex(rest, 2);
            if (!button) fail("mouse buttons are 0, 1 and 2");
            c.index = button.value_or(0);
            if (!v.isBool()) fail("expected true or false");
            c.value = v.isBool() && v.asBool() ? 1.0f : 0.0f;
        } else if (prefix == "touch") {
            c.kind = Change::Kind::Touch;
            const auto finger = SmallIndex(rest, 99);
            if (!finger) fail("expected a finger number, touch:0 .. touch:99");
            c.index = finger.value_or(0);
            // For touches, value only marks contact: null leaves it empty, which ApplyChange takes
            // as lifting the finger.
            if (!v.isNull()) {
                c.value = 1.0f;
                if (!ReadPosition(v, c.position)) fail("expected [x, y], or null to lift the finger");
            }
        } else if (prefix == "gamepad") {
            // Axis names are tried first, then buttons under their key code name: "LeftShoulder"
            // is looked up as "GamepadLeftShoulder".
            if (auto axis = host::EnumFromName<host::GamepadAxis>(rest);
                axis && *axis != host::GamepadAxis::None) {
                c.kind = Change::Kind::PadAxis;
                c.axis = *axis;
                if (!v.isNumeric()) fail("expected a number");
                c.value = v.isNumeric() ? v.asFloat() : 0.0f;
            } else if (auto button = host::EnumFromName<host::KeyCode>("Gamepad" + std::string(rest));
                       button && host::IsGamepadButton(*button)) {
                c.kind = Change::Kind::PadButton;
                c.key = *button;
                if (!v.isBool()) fail("expected true or false");
                c.value = v.isBool() && v.asBool() ? 1.0f : 0.0f;
            } else {
                fail(fmt::format("unknown gamepad axis or button '{}'", rest));
            }
        } else if (colon != std::string_view::npos) {
            fail("unknown kind (key:, mouse:, touch:, gamepad:)");
        } else if (v.isNumeric()) {
            // Names without a colon keep the default kind, Named. Whether the input exists can't
            // be told here, as there is no host yet; null passes every test and leaves value
            // empty.
            c.value = v.asFloat();
        } else if (v.isBool()) {
            c.value = v.asBool() ? 1.0f : 0.0f;
        } else if (!v.isNull()) {
            fail(fmt::format("expected a number, true/false or null, got {}", JsonTypeName(v)));
        }
        key.changes.push_back(std::move(c));
    }
    keys_.push_back(std::move(key));
}

std::optional<InputTrack> InputTrack::Parse(const std::string& text, const std::string& path,
                                            std::vector<std::string>& errors) {
    InputTrack track;
    // The parser calls back while it walks the array, so track is complete when ParseTrack
    // returns.
    if (!ParseTrack(text, path, errors, [&track](auto&&... key) { track.ReadKey(key...); }))
        return std::nullopt;
    return track;
}

std::optional<InputTrack> InputTrack::Load(const std::filesystem::path& path,
                                           std::vector<std::string>& errors) {
    InputTrack track;
    if (!LoadTrack(path, errors, [&track](auto&&... key) { track.ReadKey(key...); })) return std::nullopt;
    return track;
}

// Loading comes first, so a bad file installs nothing. An unknown input name also gives nullptr,
// but a host::Input installed on the way stays.
InputTrack* InputTrack::Install(host::Host& host, const std::filesystem::path& path) {
    std::vector<std::string> errors;
    auto track = Load(path, errors);
    for (const std::string& e : errors)
        host.GetLog().Write(host::LogLevel::Error, e);
    if (!track) return nullptr;
    if (!host.Service<host::Input>()) host.Install(std::make_unique<host::Input>(host));
    // Names the input map lacks are bad input: say so before anything runs, not mid-drive.
    const host::Input& input = *host.Service<host::Input>();
    // A flag instead of an early return, so that every unknown name gets logged.
    bool unknown = false;
    for (const auto& key : track->keys_)
        for (const Change& c : key.changes)
            if (c.kind == Change::Kind::Named && !input.HasAxis(c.name)) {
                host.GetLog().Error("{0}: no input axis or button named '{1}'", c.where, c.name);
                unknown = true;
            }
    if (unknown) return nullptr;
    // Play must follow the move to the heap: its callback captures the track's address, which has
    // to stay fixed from then on.
    InputTrack& installed = host.Install(std::make_unique<InputTrack>(std::move(*track)));
    installed.Play(host);
    return &installed;
}

void InputTrack::Play(host::Host& host) {
    host::Input* input = host.Service<host::Input>();
    if (!input) {
        host.GetLog().Error("An input track needs the input service");
        return;
    }
    // The event's float is ignored; due times are compared with the game clock.
    playing_ =
        input->BeforeSample.Subscribe([this, &host](float) { Apply(host, host.GetTime().NowPrecise()); });
}

void InputTrack::Apply(host::Host& host, double now) {
    // Stops at the first key still ahead, which relies on the parser having refused times that go
    // back. With keys at 0, 2 and 2.1, a first call at 2.05 applies two keys in order and leaves
    // next_ at 2. A key at 2 is also due at 1.9999995, within TimeSlack.
    while (next_ < keys_.size() && keys_[next_].t <= now + TimeSlack) {
        for (const Change& c : keys_[next_].changes)
            ApplyChange(host, c);
        ++next_;
    }
}

void InputTrack::ApplyChange(host::Host& host, const Change& c) {
    host::Input* input = host.Service<host::Input>();
    // Apply still steps past the key, so a change met without an input service is skipped for
    // good.
    if (!input) return;
    switch (c.kind) {
        case Change::Kind::Named:
            // Install has already checked these names; this catches tracks started through Play or
            // Apply directly. An empty value is passed on as it is.
            if (!input->SetAxisOverride(c.name, c.value))
                host.GetLog().ErrorOnce("track-axis:" + c.where, "{0}: no input axis or button named '{1}'",
                                        c.where, c.name);
            break;
        case Change::Kind::Key:
            input->SetKey(c.key, c.value.value_or(0) != 0);
            break;
        case Change::Kind::Mouse:
            input->SetMousePosition(c.position);
            break;
        case Change::Kind::MouseButton:
            input->SetMouseButton(c.index, c.value.value_or(0) != 0);
            break;
        case Change::Kind::Touch:
            if (c.value)
                input->SetTouch(c.index, c.position);
            else
                input->EndTouch(c.index);
            break;
        case Change::Kind::PadAxis:
        case Change::Kind::PadButton:
            // Made by the first gamepad change and shared by the later ones, so a track without
            // any connects no pad.
            if (!pad_) pad_ = std::make_unique<VirtualGamepad>(*input, "Input track");
            if (c.kind == Change::Kind::PadAxis)
                pad_->SetAxis(c.axis, c.value.value_or(0));
            else
                pad_->SetButton(c.key, c.value.value_or(0) != 0);
            break;
    }
}

}  // namespace engine
