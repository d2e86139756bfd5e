/*
 * Translates SDL events into calls on the host's input state. Handle sorts events by type, dealing
 * with keys, mouse and focus itself and passing touches to Finger and pads to Controller. Mouse
 * and touch positions go through ScreenOf, which supplies the pixel size and scale needed to flip
 * SDL's top-left origin to bottom-left. Two maps last between events: fingers_ gives each touch a
 * small stable id until it lifts, and controllers_ holds the open SDL handles until the pad is
 * removed or this object dies.
 */
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include <algorithm>

#include "host/core/Host.h"
#include "host/input/Input.h"

namespace engine {

using host::GamepadAxis;
using host::KeyCode;

namespace {

// SDL's axis values reach 32767 at the positive end, so a full push there becomes exactly 1;
// triggers start from 0 and so map to 0..1.
constexpr float StickRange = 32767.0f;

// SDL counts left, middle, right as 1, 2, 3, while the input uses 0 for left, 1 for right and 2
// for middle, so subtracting one would swap the last two. Other buttons give -1, which Handle
// skips.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

GamepadAxis AxisOf(Uint8 sdlAxis) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return GamepadAxis::RightTrigger;
        default:
            return GamepadAxis::None;
    }
}

}  // namespace

SdlInput::SdlInput(host::Host& host) : host_(host) {}

// Closes the SDL handles only; the host's input is not told of any disconnect. The controller
// subsystem must still be running, hence the install order in Platform::Install.
SdlInput::~SdlInput() {
    for (auto& [id, controller] : controllers_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
}

void SdlInput::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

// A window of 800x600 points backed by 1600x1200 pixels gives {1600, 1200, 2}. The scale comes
// from the widths and serves both directions. Window id 0, an unknown id or an empty window falls
// back to the size from SetScreenSize at scale 1, which is 0x0 until that is called.
SdlInput::Screen SdlInput::ScreenOf(std::uint32_t windowId) const {
    if (SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GetWindowSizeInPixels(window, &pw, &ph);
        // Also keeps the division by w away from zero.
        if (w > 0 && h > 0)
            return {static_cast<float>(pw), static_cast<float>(ph), static_cast<float>(pw) / w};
    }
    return {static_cast<float>(width_), static_cast<float>(height_), 1.0f};
}

void SdlInput::Handle(const SDL_Event& e) {
    host::Input* input = host_.Service<host::Input>();
    if (!input) return;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so holding a key counts as one press.
            if (!e.key.repeat) input->SetKey(KeyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION: {
            // With the mouse emulating a finger, real fingers arrive as themselves.
            if (e.motion.which == SDL_TOUCH_MOUSEID && input->TouchEmulation()) break;
            const Screen s = ScreenOf(e.motion.windowID);
            // Mouse events come in window points with y downwards: at scale 2 and a height of 1200
            // pixels, (100, 50) becomes (200, 1100).
            input->SetMousePosition({e.motion.x * s.scale, s.height - e.motion.y * s.scale});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID && input->TouchEmulation()) break;
            const Screen s = ScreenOf(e.button.windowID);
            // The position goes in before the button, so a click lands where it happened even if
            // no motion event came first.
            input->SetMousePosition({e.button.x * s.scale, s.height - e.button.y * s.scale});
            if (const int b = MouseButton(e.button.button); b >= 0)
                input->SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its amounts with the opposite sign; multiplying by -1 brings
            // both kinds to one direction.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input->AddMouseScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            Finger(e, *input);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            Controller(e, *input);
            break;
        case SDL_WINDOWEVENT:
            // Lets go of everything held, so that nothing stays pressed when its release happens
            // while another window has the focus.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input->ReleaseAll();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            input->ReleaseAll();
            break;
        default:
            break;
    }
}

// Finger ids are only unique within one touch device, so the map key pairs both. Down and motion
// are handled alike: a motion from an unknown finger starts it.
void SdlInput::Finger(const SDL_Event& e, host::Input& input) {
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of the mouse: we emulate our own
    const std::pair<std::int64_t, std::int64_t> key{e.tfinger.touchId, e.tfinger.fingerId};
    auto it = fingers_.find(key);
    if (it == fingers_.end()) {
        // A lift for a finger that was never recorded has nothing to end, and must not use up an
        // id.
        if (e.type == SDL_FINGERUP) return;
        // The lowest id no finger holds; the emulated mouse finger keeps 0.
        int id = input.TouchEmulation() ? 1 : 0;
        // With ids 0 and 2 in use a new finger gets 1; under touch emulation the search starts at
        // 1, so with 1 held it gets 2. Ids freed by lifted fingers are reused.
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
            ++id;
        it = fingers_.emplace(key, id).first;
    }
    const Screen s = ScreenOf(e.tfinger.windowID);
    // SDL gives touches as fractions of the window from its top-left corner: (0.25, 0.1) on
    // 1600x1200 pixels becomes (400, 1080).
    const host::Vector2 position{e.tfinger.x * s.width, (1 - e.tfinger.y) * s.height};
    if (e.type == SDL_FINGERUP) {
        // The last position is set before the touch ends, so the lift is recorded where it
        // happened. The entry is erased last because both calls read the id from it.
        input.SetTouch(it->second, position);
        input.EndTouch(it->second);
        fingers_.erase(it);
    } else {
        input.SetTouch(it->second, position);
    }
}

// The added event names a device index, the others an instance id. Only the instance id stays with
// a pad while it is connected, so it keys controllers_ and is what the input gets.
void SdlInput::Controller(const SDL_Event& e, host::Input& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);  // a device index here
            if (!c) {
                host_.GetLog().Warning("Gamepad {0} could not be opened: {1}", e.cdevice.which,
                                       SDL_GetError());
                return;
            }
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            // Opening a pad that is already open returns the same handle with one more reference;
            // closing it drops just that reference, and the stored handle stays valid.
            if (controllers_.count(id)) {
                SDL_GameControllerClose(c);  // SDL reports pads present at start-up twice at times
                return;
            }
            controllers_[id] = c;
            const char* name = SDL_GameControllerName(c);
            const int player = input.ConnectGamepad(id, name ? name : "Gamepad");
            // The input counts players from 1 and SDL from 0, so player 1 becomes index 0.
            SDL_GameControllerSetPlayerIndex(c, player - 1);
            host_.GetLog().Info("Gamepad connected: {0} (player {1})", name ? name : "Gamepad", player);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int id = e.cdevice.which;  // an instance id here
            if (auto it = controllers_.find(id); it != controllers_.end()) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                controllers_.erase(it);
            }
            // Runs even if the id is not in the map, as after a failed open.
            input.DisconnectGamepad(id);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const GamepadAxis axis = AxisOf(e.caxis.axis);
            if (axis == GamepadAxis::None) break;
            // A stick pushed fully away reads -32767, becomes -1 here and 1 after the flip below;
            // x axes and triggers keep their sign.
            float value = e.caxis.value / StickRange;
            // SDL's sticks read +y towards the player; ours read +y away, like a throttle.
            if (axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY) value = -value;
            input.SetGamepadAxis(e.caxis.which, axis, value);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Checked before the number is turned into a key code; buttons past the count are
            // dropped.
            if (e.cbutton.button < host::GamepadButtonCount)
                input.SetGamepadButton(e.cbutton.which, host::GamepadButtonKey(e.cbutton.button),
                                       e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

// Scancodes name physical positions, so the result does not change with the keyboard layout. Runs
// that SDL numbers in sequence are mapped by offset: D is three after A on both sides. KeyCode
// must therefore keep its letters, digits 1 to 9, F1 to F12 and keypad 1 to 9 consecutive.
KeyCode SdlInput::KeyFromScancode(int scancode) {
    const auto sc = static_cast<SDL_Scancode>(scancode);
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL orders the digit row 1..9, 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    // F13 and above match neither this range nor the switch and end as KeyCode::None.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    // Keys with no shared order are matched one by one. Both zeros are here because SDL places
    // them after the nine, outside the ranges above.
    switch (sc) {
        case SDL_SCANCODE_0:
            return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0:
            return KeyCode::Keypad0;
        case SDL_SCANCODE_UP:
            return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN:
            return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT:
            return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return KeyCode::RightArrow;
        case SDL_SCANCODE_SPACE:
            return KeyCode::Space;
        case SDL_SCANCODE_RETURN:
            return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE:
            return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return KeyCode::Backspace;
        case SDL_SCANCODE_TAB:
            return KeyCode::Tab;
        case SDL_SCANCODE_INSERT:
            return KeyCode::Insert;
        case SDL_SCANCODE_DELETE:
            return KeyCode::Delete;
        case SDL_SCANCODE_HOME:
            return KeyCode::Home;
        case SDL_SCANCODE_END:
            return KeyCode::End;
        case SDL_SCANCODE_PAGEUP:
            return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return KeyCode::PageDown;
        case SDL_SCANCODE_LSHIFT:
            return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL:
            return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return KeyCode::RightControl;
        case SDL_SCANCODE_LALT:
            return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT:
            return KeyCode::RightAlt;
        case SDL_SCANCODE_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDL_SCANCODE_MINUS:
            return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS:
            return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return KeyCode::Quote;
        case SDL_SCANCODE_GRAVE:
            return KeyCode::BackQuote;
        case SDL_SCANCODE_COMMA:
            return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD:
            return KeyCode::Period;
        case SDL_SCANCODE_SLASH:
            return KeyCode::Slash;
        case SDL_SCANCODE_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS:
            return KeyCode::KeypadPlus;
        // Kept apart from the main Return key, so the two can be bound separately.
        case SDL_SCANCODE_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDL_SCANCODE_PAUSE:
            return KeyCode::Pause;
        case SDL_SCANCODE_PRINTSCREEN:
            return KeyCode::Print;
        // Handle passes this on to SetKey like any other code.
        default:
            return KeyCode::None;
    }
}

}  // namespace engine
