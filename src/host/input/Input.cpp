/*
 * Turns input events that arrive at any moment into one fixed picture per frame. Key, touch and
 * gamepad feeding writes live or latched state; Sample copies that into the sampled state the
 * getters read, and derives the named axes from it last. A named axis merges the map entries that
 * share its name by taking the strongest reading. Mouse position and the list of connected pads
 * are exceptions and change at once.
 */
#include "host/input/Input.h"

#include <algorithm>
#include <cmath>

#include "host/core/Host.h"
#include "host/input/InputSettings.h"
#include "host/math/Mathf.h"
#include "host/reflect/Resources.h"

namespace host {

namespace {

// How far an analog control must travel before its named button counts as held.
constexpr float PressPoint = 0.5f;

// Rescales what lies beyond the dead zone, so the output starts at 0 at its edge and still reaches
// 1 at full travel. With dead 0.2, a value of -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as
// -0.5. A dead zone of 1 would divide by zero, so from there on only full deflection is returned.
float ApplyDeadZone(float value, float dead) {
    const float magnitude = std::fabs(value);
    if (magnitude < dead || magnitude == 0) return 0;
    if (dead <= 0) return value;
    if (dead >= 1) return value > 0 ? 1.0f : -1.0f;
    return std::copysign((magnitude - dead) / (1 - dead), value);
}

// On equal magnitudes the first argument wins: Stronger(1, -1) is 1, so the earlier map entry or
// pad keeps its reading.
float Stronger(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

}  // namespace

Input::Input(Host& host) : host_(host) {
    frame_ = host.BeforeFrame.Subscribe([this](float dt) { Sample(dt); });
}

Input::~Input() = default;

// ---- The input map ----

void Input::SetAxes(std::vector<InputAxisConfig> axes) {
    axes_.clear();
    named_.clear();
    for (std::size_t i = 0; i < axes.size(); ++i) {
        if (axes[i].Name.empty()) {
            host_.GetLog().Error("Input map: axis {0} has no Name and is ignored", i);
            continue;
        }
        // The index is read before the push, so it names the slot this entry is about to take.
        // Entries named A, empty, A become slots 0 and 1, both listed under A.
        named_[axes[i].Name].entries.push_back(axes_.size());
        axes_.push_back(std::move(axes[i]));
    }
    entryValues_.assign(axes_.size(), 0.0f);
}

bool Input::LoadAxes(std::string_view key) {
    auto settings = Resources::Load<InputSettings>(host_, key);
    if (!settings) return false;
    SetAxes(settings->Axes);
    return true;
}

bool Input::HasAxis(std::string_view name) const {
    return named_.find(name) != named_.end();
}

const Input::AxisState* Input::Find(std::string_view name) const {
    if (auto it = named_.find(name); it != named_.end()) return &it->second;
    host_.GetLog().ErrorOnce("input-axis:" + std::string(name), "Input axis '{0}' is not set up", name);
    return nullptr;
}

// ---- Named axes and buttons ----

float Input::GetAxis(std::string_view name) const {
    const AxisState* s = Find(name);
    return s ? s->value : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) const {
    const AxisState* s = Find(name);
    return s ? s->raw : 0.0f;
}

bool Input::GetButton(std::string_view name) const {
    const AxisState* s = Find(name);
    return s && s->held;
}

bool Input::GetButtonDown(std::string_view name) const {
    const AxisState* s = Find(name);
    return s && s->held && !s->wasHeld;
}

bool Input::GetButtonUp(std::string_view name) const {
    const AxisState* s = Find(name);
    return s && !s->held && s->wasHeld;
}

// The value is only stored here and SampleAxes applies it, so a call from a BeforeSample handler
// shows in the same frame, a later one in the next.
bool Input::SetAxisOverride(std::string_view name, std::optional<float> value) {
    auto it = named_.find(name);
    if (it == named_.end()) return false;
    it->second.override = value;
    return true;
}

// ---- Keys and mouse ----

bool Input::GetKey(KeyCode key) const {
    const auto k = static_cast<std::size_t>(key);
    return k < keys_.size() && keys_[k];
}

bool Input::GetKeyDown(KeyCode key) const {
    const auto k = static_cast<std::size_t>(key);
    return k < keys_.size() && keys_[k] && !previousKeys_[k];
}

bool Input::GetKeyUp(KeyCode key) const {
    const auto k = static_cast<std::size_t>(key);
    return k < keys_.size() && !keys_[k] && previousKeys_[k];
}

bool Input::AnyKey() const {
    return std::any_of(keys_.begin() + 1, keys_.end(), [](bool b) { return b; });
}

bool Input::AnyKeyDown() const {
    for (std::size_t k = 1; k < keys_.size(); ++k)
        if (keys_[k] && !previousKeys_[k]) return true;
    return false;
}

bool Input::GetMouseButton(int button) const {
    return button >= 0 && button < 3 && GetKey(MouseButtonKey(button));
}

bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < 3 && GetKeyDown(MouseButtonKey(button));
}

bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < 3 && GetKeyUp(MouseButtonKey(button));
}

// ---- Touch ----

const Touch& Input::GetTouch(int index) const {
    // Gives a bad index something to refer to. A valid result refers into touches_, which the next
    // Sample clears, so callers must not keep it across frames.
    static const Touch none{};
    if (index < 0 || index >= TouchCount()) {
        host_.GetLog().ErrorOnce("input-touch-index", "GetTouch({0}): there are {1} touches", index,
                                 TouchCount());
        return none;
    }
    return touches_[static_cast<std::size_t>(index)];
}

void Input::SetTouchEmulation(bool on) {
    if (touchEmulation_ == on) return;
    if (!on && liveKeys_[static_cast<std::size_t>(KeyCode::Mouse0)]) EndTouch(0, true);
    touchEmulation_ = on;
    if (on && liveKeys_[static_cast<std::size_t>(KeyCode::Mouse0)]) SetTouch(0, mousePosition_);
}

// ---- Gamepads ----

const Input::Pad* Input::PadOfPlayer(int player) const {
    for (const Pad& p : pads_)
        if (p.info.player == player) return &p;
    return nullptr;
}

Input::Pad* Input::PadOfDevice(int device) {
    for (Pad& p : pads_)
        if (p.info.device == device) return &p;
    return nullptr;
}

float Input::GetGamepadAxis(int player, GamepadAxis axis) const {
    if (axis == GamepadAxis::None) return 0;
    const auto i = static_cast<std::size_t>(GamepadAxisIndex(axis));
    if (player != 0) {
        const Pad* p = PadOfPlayer(player);
        return p ? p->axes[i] : 0.0f;
    }
    float strongest = 0;
    for (const Pad& p : pads_)
        strongest = Stronger(strongest, p.axes[i]);
    return strongest;
}

bool Input::GetGamepadButton(int player, KeyCode button) const {
    if (!IsGamepadButton(button)) return false;
    const auto i = static_cast<std::size_t>(GamepadButtonIndex(button));
    if (player != 0) {
        const Pad* p = PadOfPlayer(player);
        return p && p->held[i];
    }
    return std::any_of(pads_.begin(), pads_.end(), [i](const Pad& p) { return p.held[i]; });
}

// ---- Feeding ----

void Input::SetKey(KeyCode key, bool down) {
    const auto k = static_cast<std::size_t>(key);
    if (key == KeyCode::None || k >= liveKeys_.size()) return;
    // The latch looks for the up-to-down edge, so it must be set before liveKeys_ is overwritten.
    // After a press and release between two samples the live key is up but the latch is set: the
    // next sample reads the key as down, the one after as up.
    if (down && !liveKeys_[k]) latchedKeys_[k] = true;  // a tap within one frame still shows
    const bool changed = liveKeys_[k] != down;
    liveKeys_[k] = down;
    if (touchEmulation_ && key == KeyCode::Mouse0 && changed) {
        if (down)
            SetTouch(0, mousePosition_);
        else
            EndTouch(0);
    }
}

void Input::SetMousePosition(Vector2 position) {
    mousePosition_ = position;
    if (touchEmulation_ && liveKeys_[static_cast<std::size_t>(KeyCode::Mouse0)]) SetTouch(0, position);
}

void Input::SetTouch(int fingerId, Vector2 position) {
    for (LiveTouch& t : liveTouches_)
        if (t.id == fingerId) {
            // Lifted and down again before anyone saw the lift: one continuing touch.
            t.position = position;
            t.ended = false;
            t.canceled = false;
            return;
        }
    liveTouches_.push_back({fingerId, position, position});
}

// Only marks the touch, which stays in the list until SampleTouches has reported its end. A second
// call finds it already ended and leaves the first outcome, ended or canceled, in place.
void Input::EndTouch(int fingerId, bool canceled) {
    for (LiveTouch& t : liveTouches_)
        if (t.id == fingerId && !t.ended) {
            t.ended = true;
            t.canceled = canceled;
        }
}

bool Input::IsTouchDown(int fingerId) const {
    return std::any_of(liveTouches_.begin(), liveTouches_.end(),
                       [fingerId](const LiveTouch& t) { return t.id == fingerId && !t.ended; });
}

// A device that is already connected keeps its player index and raises no event. Otherwise the
// search counts up from 1 to the first gap: with players 1 and 3 taken, the new pad gets 2.
int Input::ConnectGamepad(int device, std::string name) {
    if (Pad* p = PadOfDevice(device)) return p->info.player;
    int player = 1;
    while (PadOfPlayer(player))
        ++player;
    Pad pad;
    pad.info = {device, player, std::move(name)};
    pads_.push_back(pad);
    gamepadInfo_.push_back(pad.info);
    OnGamepadsChanged.SafeInvoke();
    return player;
}

void Input::DisconnectGamepad(int device) {
    const auto before = pads_.size();
    std::erase_if(pads_, [device](const Pad& p) { return p.info.device == device; });
    if (pads_.size() == before) return;
    std::erase_if(gamepadInfo_, [device](const GamepadInfo& g) { return g.device == device; });
    OnGamepadsChanged.SafeInvoke();
}

void Input::SetGamepadAxis(int device, GamepadAxis axis, float value) {
    Pad* p = PadOfDevice(device);
    if (!p || axis == GamepadAxis::None) return;
    p->liveAxes[static_cast<std::size_t>(GamepadAxisIndex(axis))] = Mathf::Clamp(value, -1.0f, 1.0f);
}

void Input::SetGamepadButton(int device, KeyCode button, bool down) {
    Pad* p = PadOfDevice(device);
    if (!p || !IsGamepadButton(button)) return;
    const auto i = static_cast<std::size_t>(GamepadButtonIndex(button));
    if (down && !p->live[i]) p->latched[i] = true;
    p->live[i] = down;
}

void Input::ReleaseAll() {
    for (std::size_t k = 0; k < liveKeys_.size(); ++k)
        liveKeys_[k] = false;
    for (Pad& p : pads_) {
        p.live.fill(false);
        p.liveAxes.fill(0.0f);
    }
    for (const LiveTouch& t : liveTouches_)
        EndTouch(t.id, true);
}

// ---- The frame's state ----

void Input::Sample(float deltaTime) {
    BeforeSample.SafeInvoke(deltaTime);

    // The old state has to be saved before it is overwritten, as the down and up queries compare
    // the two. Pads follow the loop over keys_ because that loop assigns every slot and would wipe
    // the pad buttons merged in below.
    previousKeys_ = keys_;
    for (std::size_t k = 0; k < keys_.size(); ++k)
        keys_[k] = liveKeys_[k] || latchedKeys_[k];
    latchedKeys_.fill(false);
    for (Pad& p : pads_) {
        p.axes = p.liveAxes;
        for (std::size_t i = 0; i < p.held.size(); ++i) {
            p.held[i] = p.live[i] || p.latched[i];
            if (p.held[i]) keys_[static_cast<std::size_t>(GamepadButtonKey(static_cast<int>(i)))] = true;
        }
        p.latched.fill(false);
    }

    scrollDelta_ = scrollPending_;
    scrollPending_ = {};

    SampleTouches();
    SampleAxes(deltaTime);
}

// Reports one phase per touch and frame, with Began taking precedence. A finger that lands and
// lifts between two samples is Began in this frame and, since ended stays set, Ended in the next.
// Movement is measured from the last sampled position, so several moves within a frame add up to
// one delta.
void Input::SampleTouches() {
    touches_.clear();
    for (LiveTouch& t : liveTouches_) {
        Touch touch{t.id, t.position, t.position - t.sampledPosition, TouchPhase::Stationary};
        if (t.began) {
            touch.phase = TouchPhase::Began;
            touch.deltaPosition = {};
            t.began = false;
        } else if (t.ended) {
            touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            // The id is already copied into touch; -1 only marks the entry for the erase below.
            // Ids fed in therefore have to be 0 or more, or they would be dropped after one
            // report.
            t.id = -1;  // reported: gone
        } else if (touch.deltaPosition != Vector2{}) {
            touch.phase = TouchPhase::Moved;
        }
        t.sampledPosition = t.position;
        touches_.push_back(touch);
    }
    std::erase_if(liveTouches_, [](const LiveTouch& t) { return t.id < 0; });
}

// Player 0 reads the merged keys_, where any pad counts. Another player index narrows gamepad
// buttons to that player's pad and reads false while it is absent; keyboard and mouse keys ignore
// the index.
bool Input::KeyFor(const InputAxisConfig& config, KeyCode key) const {
    if (key == KeyCode::None) return false;
    if (config.Player != 0 && IsGamepadButton(key)) {
        const Pad* p = PadOfPlayer(config.Player);
        return p && p->held[static_cast<std::size_t>(GamepadButtonIndex(key))];
    }
    return keys_[static_cast<std::size_t>(key)];
}

float Input::AxisFor(const InputAxisConfig& config, GamepadAxis axis) const {
    return GetGamepadAxis(config.Player, axis);
}

void Input::SampleAxes(float deltaTime) {
    for (auto& [name, state] : named_) {
        state.wasHeld = state.held;
        state.value = 0;
        state.raw = 0;
        state.held = false;
        for (std::size_t i : state.entries) {
            const InputAxisConfig& c = axes_[i];
            const bool positive =
                KeyFor(c, c.Positive) || KeyFor(c, c.AltPositive) || KeyFor(c, c.GamepadPositive);
            const bool negative =
                KeyFor(c, c.Negative) || KeyFor(c, c.AltNegative) || KeyFor(c, c.GamepadNegative);
            // Opposite keys cancel to 0 and the smoothed value falls back as if nothing were
            // pressed, yet the button still counts as held.
            const float target = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);

            float& keys = entryValues_[i];
            if (target != 0) {
                // Snap drops the old direction first. From 0.6 with target -1, sensitivity 3 and a
                // 0.1 s frame, the value goes to 0 and then to -0.3; without Snap it would only
                // come down to 0.3.
                if (c.Snap && keys * target < 0) keys = 0;
                keys = Mathf::MoveTowards(keys, target, c.Sensitivity * deltaTime);
            } else {
                keys = Mathf::MoveTowards(keys, 0.0f, c.Gravity * deltaTime);
            }

            // Two one-way controls can form one axis: 0.8 on Axis and 0.3 on NegativeAxis give
            // 0.5. The dead zone applies to that difference, and PressPoint is tested on the
            // rescaled result.
            const float analog = ApplyDeadZone(
                Mathf::Clamp(AxisFor(c, c.Axis) - AxisFor(c, c.NegativeAxis), -1.0f, 1.0f), c.Dead);
            const float sign = c.Invert ? -1.0f : 1.0f;
            state.value = Stronger(state.value, sign * Stronger(keys, analog));
            state.raw = Stronger(state.raw, sign * Stronger(target, analog));
            state.held = state.held || positive || negative || std::fabs(analog) >= PressPoint;
        }
        // The override replaces only the merged result, so entryValues_ keeps moving underneath
        // and counts again once it is cleared. Any nonzero value holds the button, even 0.1,
        // whereas a gamepad axis must reach PressPoint.
        if (state.override) {
            state.value = state.raw = *state.override;
            state.held = *state.override != 0;
        }
    }
}

bool IsTouchPlatform(const Host& host) {
    const Input* input = host.Service<Input>();
    return input && input->TouchSupported();
}

}  // namespace host
