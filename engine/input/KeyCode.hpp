#pragma once
// The engine's key codes. Keys are also known by name ("Escape", "Backspace", "A", "Alpha1",
// "LeftAlt"): key layouts and device stand-ins refer to keys by these names.
#include <cstdint>
#include <string_view>

namespace Engine {

enum class KeyCode : std::uint16_t {
  None = 0,
  Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, RightArrow, LeftArrow,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter, KeypadEquals,
  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Comma, Period, Slash, BackQuote,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftCommand, RightCommand,
  CapsLock, Numlock, ScrollLock, Print, Pause, Menu,
  Count  // not a key: the number of codes
};

inline constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// The key's name ("Escape"); "None" for None and out-of-range values.
std::string_view KeyCodeName(KeyCode key);
// The key of a name (exact, then ignoring case); None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);

}  // namespace Engine
