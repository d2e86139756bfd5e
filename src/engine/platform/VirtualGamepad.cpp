/*
 * Connects a software pad to the input service in the constructor, passes axis and button values
 * on under its device id, and disconnects it in the destructor. The service is held by reference,
 * so it must outlive the pad.
 */
#include "engine/platform/VirtualGamepad.h"

#include <algorithm>

#include "host/input/Input.h"

namespace engine {

namespace {

// SDL's instance ids count up from 0; virtual pads count down from -1.
int FreeDevice(const host::Input& input) {
    // With pads -1 and -3 connected the search stops at -2, so gaps are filled first.
    int device = -1;
    const auto& pads = input.Gamepads();
    while (std::any_of(pads.begin(), pads.end(),
                       [device](const host::GamepadInfo& p) { return p.device == device; }))
        --device;
    return device;
}

}  // namespace

VirtualGamepad::VirtualGamepad(host::Input& input, std::string name)
    : input_(input), device_(FreeDevice(input)), player_(input.ConnectGamepad(device_, std::move(name))) {}

VirtualGamepad::~VirtualGamepad() {
    input_.DisconnectGamepad(device_);
}

void VirtualGamepad::SetAxis(host::GamepadAxis axis, float value) {
    input_.SetGamepadAxis(device_, axis, value);
}

void VirtualGamepad::SetButton(host::KeyCode button, bool down) {
    input_.SetGamepadButton(device_, button, down);
}

void VirtualGamepad::Release() {
    // Axes count from 1 to GamepadAxisCount inclusive, buttons from 0.
    for (int a = 1; a <= host::GamepadAxisCount; ++a)
        SetAxis(static_cast<host::GamepadAxis>(a), 0);
    for (int b = 0; b < host::GamepadButtonCount; ++b)
        SetButton(host::GamepadButtonKey(b), false);
}

}  // namespace engine
