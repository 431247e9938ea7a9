/*
 * Turns GLFW window callbacks into engine input events and chains to the callbacks that were
 * installed before. Attaching swaps in one handler per event kind, remembers what it replaced in a
 * map keyed by window, and registers a poll source. Input::ProcessFrame then runs that source,
 * GLFW calls the handlers from inside the poll, and they only queue events that the same frame
 * applies afterwards. Detaching reverses this from the saved entry. The map has no lock, so
 * attach, detach and polling belong on the main thread, as GLFW itself demands.
 */
#include "engine/input/GlfwInput.hpp"

#include <GLFW/glfw3.h>

#include <map>

#include "engine/Log.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/PicoDesktopInput.hpp"

namespace Engine {

// Letters, digits, function keys and keypad digits are mapped by offset, so these runs must stay
// consecutive and in the same order in KeyCode as in GLFW: GLFW_KEY_C is A + 2 and becomes
// KeyCode::A + 2. The other keys go through the switch. GLFW_KEY_UNKNOWN is -1 and falls through
// to None.
KeyCode detail::KeyCodeFromGlfwKey(int k) {
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - GLFW_KEY_A));
  if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - GLFW_KEY_0));
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - GLFW_KEY_F1));
  if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + (k - GLFW_KEY_KP_0));
  switch (k) {
    case GLFW_KEY_SPACE: return KeyCode::Space;
    case GLFW_KEY_APOSTROPHE: return KeyCode::Quote;
    case GLFW_KEY_COMMA: return KeyCode::Comma;
    case GLFW_KEY_MINUS: return KeyCode::Minus;
    case GLFW_KEY_PERIOD: return KeyCode::Period;
    case GLFW_KEY_SLASH: return KeyCode::Slash;
    case GLFW_KEY_SEMICOLON: return KeyCode::Semicolon;
    case GLFW_KEY_EQUAL: return KeyCode::Equals;
    case GLFW_KEY_LEFT_BRACKET: return KeyCode::LeftBracket;
    case GLFW_KEY_BACKSLASH: return KeyCode::Backslash;
    case GLFW_KEY_RIGHT_BRACKET: return KeyCode::RightBracket;
    case GLFW_KEY_GRAVE_ACCENT: return KeyCode::BackQuote;
    case GLFW_KEY_ESCAPE: return KeyCode::Escape;
    case GLFW_KEY_ENTER: return KeyCode::Return;
    case GLFW_KEY_TAB: return KeyCode::Tab;
    case GLFW_KEY_BACKSPACE: return KeyCode::Backspace;
    case GLFW_KEY_INSERT: return KeyCode::Insert;
    case GLFW_KEY_DELETE: return KeyCode::Delete;
    case GLFW_KEY_RIGHT: return KeyCode::RightArrow;
    case GLFW_KEY_LEFT: return KeyCode::LeftArrow;
    case GLFW_KEY_DOWN: return KeyCode::DownArrow;
    case GLFW_KEY_UP: return KeyCode::UpArrow;
    case GLFW_KEY_PAGE_UP: return KeyCode::PageUp;
    case GLFW_KEY_PAGE_DOWN: return KeyCode::PageDown;
    case GLFW_KEY_HOME: return KeyCode::Home;
    case GLFW_KEY_END: return KeyCode::End;
    case GLFW_KEY_CAPS_LOCK: return KeyCode::CapsLock;
    case GLFW_KEY_SCROLL_LOCK: return KeyCode::ScrollLock;
    case GLFW_KEY_NUM_LOCK: return KeyCode::Numlock;
    case GLFW_KEY_PRINT_SCREEN: return KeyCode::Print;
    case GLFW_KEY_PAUSE: return KeyCode::Pause;
    case GLFW_KEY_KP_DECIMAL: return KeyCode::KeypadPeriod;
    case GLFW_KEY_KP_DIVIDE: return KeyCode::KeypadDivide;
    case GLFW_KEY_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case GLFW_KEY_KP_SUBTRACT: return KeyCode::KeypadMinus;
    case GLFW_KEY_KP_ADD: return KeyCode::KeypadPlus;
    case GLFW_KEY_KP_ENTER: return KeyCode::KeypadEnter;
    case GLFW_KEY_KP_EQUAL: return KeyCode::KeypadEquals;
    case GLFW_KEY_LEFT_SHIFT: return KeyCode::LeftShift;
    case GLFW_KEY_LEFT_CONTROL: return KeyCode::LeftControl;
    case GLFW_KEY_LEFT_ALT: return KeyCode::LeftAlt;
    case GLFW_KEY_LEFT_SUPER: return KeyCode::LeftCommand;
    case GLFW_KEY_RIGHT_SHIFT: return KeyCode::RightShift;
    case GLFW_KEY_RIGHT_CONTROL: return KeyCode::RightControl;
    case GLFW_KEY_RIGHT_ALT: return KeyCode::RightAlt;
    case GLFW_KEY_RIGHT_SUPER: return KeyCode::RightCommand;
    case GLFW_KEY_MENU: return KeyCode::Menu;
    default: return KeyCode::None;
  }
}

// Scales from window units to framebuffer pixels and flips y. With an 800x600 window on a
// 1600x1200 framebuffer, the cursor (100, 50) gives sx = sy = 2 and the result (200, (600 - 50) *
// 2) = (200, 1100).
Vector2 detail::CursorToPixels(double x, double y, int ww, int wh, int fw, int fh) {
  const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
  const double sy = wh > 0 ? static_cast<double>(fh) / wh : 1.0;
  // The flip happens in window units, before scaling. Without a window height the scale is 1, so
  // the framebuffer height stands in for it and the division by zero is avoided.
  const double height = wh > 0 ? wh : fh;
  return {static_cast<float>(x * sx), static_cast<float>((height - y) * sy)};
}

namespace {

// The callbacks found on the window, called after ours.
struct Previous {
  GLFWkeyfun key = nullptr;
  GLFWmousebuttonfun button = nullptr;
  GLFWcursorposfun cursor = nullptr;
  GLFWscrollfun scroll = nullptr;
  GLFWcharfun chr = nullptr;
  GLFWwindowfocusfun focus = nullptr;
  GLFWwindowiconifyfun iconify = nullptr;
  GLFWframebuffersizefun framebuffer = nullptr;
  GLFWwindowclosefun close = nullptr;
  // The token of this window's poll source, needed to remove it on detach.
  EventToken source = 0;
};

// Allocated once and never freed, so it stays usable while other statics are destroyed at exit.
std::map<GLFWwindow*, Previous>& Windows() {
  static std::map<GLFWwindow*, Previous>* w = new std::map<GLFWwindow*, Previous>();
  return *w;
}

// The pointer leads into the map node: it survives inserts of other windows but not the erase in
// DetachGlfwInput(), so use it at once and don't keep it.
const Previous* Find(GLFWwindow* w) {
  auto it = Windows().find(w);
  return it == Windows().end() ? nullptr : &it->second;
}

// Asks for both sizes on each call, so a resize or a move to a monitor with another scale takes
// effect with the next cursor event.
Vector2 CursorOf(GLFWwindow* w, double x, double y) {
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(w, &ww, &wh);
  glfwGetFramebufferSize(w, &fw, &fh);
  return detail::CursorToPixels(x, y, ww, wh, fw, fh);
}

// Auto-repeat and keys without an engine name produce no engine event, yet the earlier callback
// still receives them, with its arguments unchanged.
void OnKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
  if (action != GLFW_REPEAT) {
    KeyCode k = detail::KeyCodeFromGlfwKey(key);
    if (k != KeyCode::None) Input::PushEvent(InputEvent::KeyEvent(k, action == GLFW_PRESS));
  }
  if (auto* p = Find(w); p && p->key) p->key(w, key, scancode, action, mods);
}

void OnButton(GLFWwindow* w, int button, int action, int mods) {
  Input::PushEvent(InputEvent::Button(button, action == GLFW_PRESS));
  if (auto* p = Find(w); p && p->button) p->button(w, button, action, mods);
}

void OnCursor(GLFWwindow* w, double x, double y) {
  Input::PushEvent(InputEvent::Cursor(CursorOf(w, x, y)));
  if (auto* p = Find(w); p && p->cursor) p->cursor(w, x, y);
}

void OnScroll(GLFWwindow* w, double dx, double dy) {
  Input::PushEvent(InputEvent::ScrollBy({static_cast<float>(dx), static_cast<float>(dy)}));
  if (auto* p = Find(w); p && p->scroll) p->scroll(w, dx, dy);
}

// GLFW delivers a whole Unicode code point here, already shaped by the keyboard layout; the
// conversion to UTF-8 happens when Input applies the event.
void OnChar(GLFWwindow* w, unsigned int c) {
  Input::PushEvent(InputEvent::Typed(static_cast<char32_t>(c)));
  if (auto* p = Find(w); p && p->chr) p->chr(w, c);
}

void OnFocus(GLFWwindow* w, int focused) {
  Input::PushEvent(InputEvent::FocusChange(focused == GLFW_TRUE));
  if (auto* p = Find(w); p && p->focus) p->focus(w, focused);
}

void OnIconify(GLFWwindow* w, int iconified) {
  Input::PushEvent(InputEvent::IconifyChange(iconified == GLFW_TRUE));
  if (auto* p = Find(w); p && p->iconify) p->iconify(w, iconified);
}

// A minimised window can report 0x0. The event is queued all the same, and Input keeps its last
// size when either side is not positive.
void OnFramebuffer(GLFWwindow* w, int width, int height) {
  Input::PushEvent(InputEvent::ScreenResize({static_cast<float>(width), static_cast<float>(height)}));
  if (auto* p = Find(w); p && p->framebuffer) p->framebuffer(w, width, height);
}

// Closing is a request like the other events: the application is told to quit when the queue is
// applied, not inside this callback.
void OnClose(GLFWwindow* w) {
  Input::PushEvent(InputEvent::CloseRequest());
  if (auto* p = Find(w); p && p->close) p->close(w);
}

}  // namespace

void AttachGlfwInput(GLFWwindow* window) {
  if (!window) {
    Debug::LogError("AttachGlfwInput(): no window");
    return;
  }
  // A second attach would store our own handlers as the previous ones, and each handler would then
  // call itself without end.
  if (Find(window)) return;
  Previous prev;
  prev.key = glfwSetKeyCallback(window, OnKey);
  prev.button = glfwSetMouseButtonCallback(window, OnButton);
  prev.cursor = glfwSetCursorPosCallback(window, OnCursor);
  prev.scroll = glfwSetScrollCallback(window, OnScroll);
  prev.chr = glfwSetCharCallback(window, OnChar);
  prev.focus = glfwSetWindowFocusCallback(window, OnFocus);
  prev.iconify = glfwSetWindowIconifyCallback(window, OnIconify);
  prev.framebuffer = glfwSetFramebufferSizeCallback(window, OnFramebuffer);
  prev.close = glfwSetWindowCloseCallback(window, OnClose);
  // Each attached window adds a source, although one glfwPollEvents() serves all windows; the
  // further calls in a frame find little left to do.
  prev.source = Input::AddSource([] { glfwPollEvents(); });
  // Stored only after all setters have returned their old callbacks. A handler that ran before
  // this would still queue its event, but would find no entry to chain to.
  Windows()[window] = prev;

  // The window's present size and cursor, before any event arrives.
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window, &fw, &fh);
  // These first events wait in the queue like the others, so Input reports the size and the cursor
  // only after the next ProcessFrame().
  if (fw > 0 && fh > 0) Input::PushEvent(InputEvent::ScreenResize({static_cast<float>(fw), static_cast<float>(fh)}));
  double cx = 0, cy = 0;
  glfwGetCursorPos(window, &cx, &cy);
  Input::PushEvent(InputEvent::Cursor(CursorOf(window, cx, cy)));
  Platform::PicoDesktopInput::Attach(Platform::PicoDesktopInput::settings());
}

void DetachGlfwInput(GLFWwindow* window) {
  auto it = Windows().find(window);
  if (it == Windows().end()) return;
  // Copied because the erase below destroys the entry that the iterator points to.
  const Previous prev = it->second;
  Windows().erase(it);
  // Allowed even from a callback during polling, since ProcessFrame() walks a copy of the source
  // list.
  Input::RemoveSource(prev.source);
  // Puts back what was there at attach time, null included. This also replaces a callback
  // installed later on top of ours, so layers have to be detached in the reverse order of
  // attaching.
  glfwSetKeyCallback(window, prev.key);
  glfwSetMouseButtonCallback(window, prev.button);
  glfwSetCursorPosCallback(window, prev.cursor);
  glfwSetScrollCallback(window, prev.scroll);
  glfwSetCharCallback(window, prev.chr);
  glfwSetWindowFocusCallback(window, prev.focus);
  glfwSetWindowIconifyCallback(window, prev.iconify);
  glfwSetFramebufferSizeCallback(window, prev.framebuffer);
  glfwSetWindowCloseCallback(window, prev.close);
  if (Windows().empty()) Platform::PicoDesktopInput::Detach();
}

}  // namespace Engine
