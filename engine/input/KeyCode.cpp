/*
 * Maps key codes to names and back through one table, so both directions stay consistent. The
 * numeric value of a code is its position in the table, which makes code-to-name a bounds-checked
 * lookup and name-to-code a linear search.
 */
#include "engine/input/KeyCode.hpp"

#include <array>
#include <cctype>

namespace Engine {
namespace {

// The order must follow the KeyCode enum exactly, since a code indexes this table directly.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "None",
    "Backspace", "Tab", "Return", "Escape", "Space", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "RightArrow", "LeftArrow",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus", "KeypadEnter", "KeypadEquals",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "Comma", "Period",
    "Slash", "BackQuote",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftCommand", "RightCommand",
    "CapsLock", "Numlock", "ScrollLock", "Print", "Pause", "Menu",
};
// Too few names would leave empty entries at the end and fail here; two swapped names in the
// middle would still pass.
static_assert(kNames.back() == "Menu", "one name per key code");

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

// The signed copy lets one range test cover every value.
std::string_view KeyCodeName(KeyCode key) {
  const int i = static_cast<int>(key);
  return i > 0 && i < kKeyCodeCount ? kNames[static_cast<size_t>(i)] : kNames[0];
}

KeyCode KeyCodeFromName(std::string_view name) {
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return static_cast<KeyCode>(i);
  // Runs after the exact pass finds nothing: "escape" misses there and matches entry 4 here.
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (EqualsIgnoringCase(kNames[static_cast<size_t>(i)], name)) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace Engine
