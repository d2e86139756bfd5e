#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Event.h"
#include "host/input/GamepadAxis.h"
#include "host/input/InputAxisConfig.h"
#include "host/input/KeyCode.h"
#include "host/input/Touch.h"
#include "host/math/Vector2.h"

namespace host {

class Host;

// A connected gamepad. Player indices (1, 2, ...) are handed out lowest free first, so the first
// pad plugged in is player 1 and a pad plugged in again takes the place it left.
struct GamepadInfo {
    int device = 0;  // the backend's id for the pad
    int player = 0;
    std::string name;
};

// What game logic reads of keyboard, mouse, touch and gamepads (host.Service<Input>()). Platform
// backends, input tracks and tests feed it events at any time; the state game logic reads is taken
// once per frame at the start of the frame (Host::BeforeFrame), so every reader in a frame, fixed
// steps included, sees the same values, and "down"/"up" hold for exactly the frame of the change.
//
// Screen positions are pixels with (0, 0) at the bottom-left corner and y up.
class Input {
public:
    explicit Input(Host& host);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- The input map ----
    void SetAxes(std::vector<InputAxisConfig> axes);
    // Reads the input map asset (InputSettings) through the host's resources; false, with the
    // errors logged, when it cannot be read. The current map stays then.
    bool LoadAxes(std::string_view key = "input");
    const std::vector<InputAxisConfig>& Axes() const { return axes_; }
    bool HasAxis(std::string_view name) const;

    // ---- Named axes and buttons ----
    // Smoothed: keys move it by Sensitivity per second, it falls back by Gravity; gamepad axes read
    // directly. -1..1. An unknown name reads 0 and logs one error.
    float GetAxis(std::string_view name) const;
    // Without smoothing: -1, 0 or 1 from keys, or the gamepad's value.
    float GetAxisRaw(std::string_view name) const;
    // Held: a bound key is down, or a bound gamepad axis is past half way.
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    // A scripted value (input tracks, demos): the axis reads exactly this, raw and smoothed, and
    // its button is held while it is not 0, until cleared with nullopt. False for unknown names.
    bool SetAxisOverride(std::string_view name, std::optional<float> value);

    // ---- Keys (keyboard, mouse and gamepad buttons; a gamepad button is down when any pad's is) ----
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    bool AnyKey() const;
    bool AnyKeyDown() const;

    // ---- Mouse ----
    Vector2 MousePosition() const { return mousePosition_; }
    // Wheel movement during the last frame (+y away from the player).
    Vector2 MouseScrollDelta() const { return scrollDelta_; }
    // 0 left, 1 right, 2 middle.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // ---- Touch ----
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // In the order the fingers touched down.
    const Touch& GetTouch(int index) const;
    const std::vector<Touch>& Touches() const { return touches_; }
    // True on touch platforms (phones, tablets), and on a desktop while the mouse emulates a finger.
    bool TouchSupported() const { return touchPlatform_ || touchEmulation_; }
    bool TouchEmulation() const { return touchEmulation_; }
    // The left mouse button acts as finger 0 (desktop runs with --touch).
    void SetTouchEmulation(bool on);
    void SetTouchPlatform(bool on) { touchPlatform_ = on; }

    // ---- Gamepads ----
    // Connected pads, in connection order.
    const std::vector<GamepadInfo>& Gamepads() const { return gamepadInfo_; }
    // Player 0: the strongest reading of any pad. 0 without such a pad.
    float GetGamepadAxis(int player, GamepadAxis axis) const;
    bool GetGamepadButton(int player, KeyCode button) const;
    // Raised when a pad connects or disconnects (after Gamepads() changed).
    Event<> OnGamepadsChanged;

    // ---- Feeding: platform backends, input tracks, tests ----
    // Raised at the start of each frame just before the state is taken: scripted input applies here.
    Event<float> BeforeSample;
    void SetKey(KeyCode key, bool down);
    void SetMousePosition(Vector2 position);
    void SetMouseButton(int button, bool down) { SetKey(MouseButtonKey(button), down); }
    void AddMouseScroll(Vector2 delta) { scrollPending_ += delta; }
    // A finger touching down or moving; ids are the caller's (small, stable while down).
    void SetTouch(int fingerId, Vector2 position);
    void EndTouch(int fingerId, bool canceled = false);
    bool IsTouchDown(int fingerId) const;
    // Returns the pad's player index.
    int ConnectGamepad(int device, std::string name);
    void DisconnectGamepad(int device);
    void SetGamepadAxis(int device, GamepadAxis axis, float value);
    void SetGamepadButton(int device, KeyCode button, bool down);
    // Focus lost: every key and button goes up, every touch is canceled.
    void ReleaseAll();

    // Takes this frame's state (called from Host::BeforeFrame with the frame's real delta).
    void Sample(float deltaTime);

private:
    struct Pad {
        GamepadInfo info;
        std::array<float, GamepadAxisCount> liveAxes{};
        std::array<float, GamepadAxisCount> axes{};  // as sampled
        std::array<bool, GamepadButtonCount> live{};
        std::array<bool, GamepadButtonCount> latched{};  // pressed since the last sample
        std::array<bool, GamepadButtonCount> held{};     // as sampled
    };
    struct LiveTouch {
        int id;
        Vector2 position;
        Vector2 sampledPosition;
        bool began = true;  // not yet reported
        bool ended = false;
        bool canceled = false;
    };
    struct AxisState {
        std::vector<std::size_t> entries;  // into axes_
        float value = 0;
        float raw = 0;
        bool held = false;
        bool wasHeld = false;
        std::optional<float> override;
    };

    const AxisState* Find(std::string_view name) const;
    bool KeyFor(const InputAxisConfig& config, KeyCode key) const;
    float AxisFor(const InputAxisConfig& config, GamepadAxis axis) const;
    const Pad* PadOfPlayer(int player) const;
    Pad* PadOfDevice(int device);
    void SampleTouches();
    void SampleAxes(float deltaTime);

    Host& host_;
    Subscription frame_;

    std::vector<InputAxisConfig> axes_;
    std::vector<float> entryValues_;  // each entry's smoothed key value
    std::map<std::string, AxisState, std::less<>> named_;

    std::array<bool, KeyCodeCount> liveKeys_{};
    std::array<bool, KeyCodeCount> latchedKeys_{};
    std::array<bool, KeyCodeCount> keys_{};
    std::array<bool, KeyCodeCount> previousKeys_{};

    Vector2 mousePosition_;
    Vector2 scrollPending_;
    Vector2 scrollDelta_;

    std::vector<LiveTouch> liveTouches_;
    std::vector<Touch> touches_;
    bool touchPlatform_ = false;
    bool touchEmulation_ = false;

    std::vector<Pad> pads_;
    std::vector<GamepadInfo> gamepadInfo_;
};

// Whether the game plays on a touch screen (or emulates one): the touch panel shows and steering
// follows the fingers. False for a host without an input service.
bool IsTouchPlatform(const Host& host);

}  // namespace host
