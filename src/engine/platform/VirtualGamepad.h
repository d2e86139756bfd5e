#pragma once

#include <string>

#include "host/input/GamepadAxis.h"
#include "host/input/KeyCode.h"

namespace host {
class Input;
}

namespace engine {

// A gamepad driven from code (tests, input tracks): connected to the input service while it
// lives, under a device id no real pad uses. Values reach the game at the next frame's sample.
class VirtualGamepad {
public:
    explicit VirtualGamepad(host::Input& input, std::string name = "Virtual gamepad");
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    int Device() const { return device_; }
    int Player() const { return player_; }

    void SetAxis(host::GamepadAxis axis, float value);
    void SetButton(host::KeyCode button, bool down);
    // Every axis to 0, every button up.
    void Release();

private:
    host::Input& input_;
    int device_;
    int player_;
};

}  // namespace engine
