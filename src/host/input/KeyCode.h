#pragma once

#include "host/reflect/EnumInfo.h"

namespace host {

// Keys by their place on a US keyboard (a French player's W is the key labelled Z), mouse buttons
// and gamepad buttons, so one binding slot of the input map can name any of them. Gamepad buttons
// follow SDL's game-controller order, so a button's index is its offset from GamepadA.
// clang-format off
enum class KeyCode : int {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, Escape, Backspace, Tab, Insert, Delete, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma, Period, Slash,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    Pause, Print,
    Mouse0, Mouse1, Mouse2,
    GamepadA, GamepadB, GamepadX, GamepadY, GamepadBack, GamepadGuide, GamepadStart,
    GamepadLeftStick, GamepadRightStick, GamepadLeftShoulder, GamepadRightShoulder,
    GamepadDpadUp, GamepadDpadDown, GamepadDpadLeft, GamepadDpadRight,
};
// clang-format on

ZORVAN_ENUM(KeyCode, None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
            Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, F1, F2, F3, F4,
            F5, F6, F7, F8, F9, F10, F11, F12, UpArrow, DownArrow, LeftArrow, RightArrow, Space, Return,
            Escape, Backspace, Tab, Insert, Delete, Home, End, PageUp, PageDown, LeftShift, RightShift,
            LeftControl, RightControl, LeftAlt, RightAlt, CapsLock, Minus, Equals, LeftBracket, RightBracket,
            Backslash, Semicolon, Quote, BackQuote, Comma, Period, Slash, Keypad0, Keypad1, Keypad2, Keypad3,
            Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPeriod, KeypadDivide, KeypadMultiply,
            KeypadMinus, KeypadPlus, KeypadEnter, Pause, Print, Mouse0, Mouse1, Mouse2, GamepadA, GamepadB,
            GamepadX, GamepadY, GamepadBack, GamepadGuide, GamepadStart, GamepadLeftStick, GamepadRightStick,
            GamepadLeftShoulder, GamepadRightShoulder, GamepadDpadUp, GamepadDpadDown, GamepadDpadLeft,
            GamepadDpadRight)

inline constexpr int KeyCodeCount = static_cast<int>(KeyCode::GamepadDpadRight) + 1;
inline constexpr int GamepadButtonCount =
    static_cast<int>(KeyCode::GamepadDpadRight) - static_cast<int>(KeyCode::GamepadA) + 1;

constexpr bool IsGamepadButton(KeyCode key) {
    return key >= KeyCode::GamepadA && key <= KeyCode::GamepadDpadRight;
}
// 0 for GamepadA; only for gamepad buttons.
constexpr int GamepadButtonIndex(KeyCode key) {
    return static_cast<int>(key) - static_cast<int>(KeyCode::GamepadA);
}
constexpr KeyCode GamepadButtonKey(int index) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::GamepadA) + index);
}
// Mouse buttons 0 (left), 1 (right), 2 (middle).
constexpr KeyCode MouseButtonKey(int button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace host
